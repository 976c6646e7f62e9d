#include "engine/log.h"

#include <algorithm>
#include <utility>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/log_file.h"

namespace engine {

struct LogCapture::Store {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

// A MiB of the thread's lines, laid out as the file will hold them, handed over together.
struct LogBatch::Lines {
  detail::LogLines lines;
  Lines() : lines(detail::LogLines::CAPACITY) {}
};

namespace {

using detail::DeferredFormat;
using detail::LogFile;
using detail::LogLines;

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return spdlog::level::err;
    case LogLevel::Warning:
      return spdlog::level::warn;
    default:
      return spdlog::level::info;
  }
}

// The batch gathering this thread's lines, if any.
thread_local LogBatch::Lines* gathering = nullptr;

// The one channel: captures, then the destination (spdlog's coloured console, a file, or none).
// One lock for a line, or for a batch of lines, whichever thread writes it.
struct Channel {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogCapture::Store>> captures;
  std::unique_ptr<LogFile> file;
  std::shared_ptr<spdlog::sinks::stderr_color_sink_st> console = MakeConsole();

  static std::shared_ptr<spdlog::sinks::stderr_color_sink_st> MakeConsole() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_st>();
    sink->set_pattern("%H:%M:%S.%e %^%-7l%$ %v");
    return sink;
  }

  // At exit: a batch left open on the exiting thread (std::exit inside a loop) still gets its
  // lines to the file.
  ~Channel() {
    if (gathering != nullptr) Take(gathering->lines);
  }

  // `format` null: `payload` is the message text.
  void Write(LogLevel level, std::string_view prefix, DeferredFormat format, std::size_t mostBytes,
             std::span<const std::byte> payload) {
    std::lock_guard lock(mutex);
    WriteNow(level, prefix, format, mostBytes, payload);
    if (file) file->Append(level, prefix, format, mostBytes, payload);
  }

  void Take(LogLines& lines) {
    std::lock_guard lock(mutex);
    if (!captures.empty() || !file) {
      for (std::size_t i = 0; i < lines.Lines().size(); ++i) {
        std::string_view message = lines.Message(i);
        WriteNow(lines.Lines()[i].level, {}, nullptr, message.size(),
                 std::as_bytes(std::span(message.data(), message.size())));
      }
    }
    if (file) {
      file->Take(lines);
    } else {
      lines.Clear();
    }
  }

  // The captures and the console get the line's text at once; the file makes its own later.
  // Called with the lock held.
  void WriteNow(LogLevel level, std::string_view prefix, DeferredFormat format,
                std::size_t mostBytes, std::span<const std::byte> payload) {
    bool toConsole = !file && console;
    if (captures.empty() && !toConsole) return;
    thread_local std::string text;
    text.resize(prefix.size() + mostBytes);
    char* end = detail::LogLines::Compose(text.data(), prefix, format, payload);
    text.resize(static_cast<std::size_t>(end - text.data()));
    for (const auto& store : captures) {
      std::lock_guard storeLock(store->mutex);
      store->lines.push_back({level, text});
    }
    if (toConsole) {
      console->log(spdlog::details::log_msg("engine", ToSpd(level), text));
      if (level == LogLevel::Error) console->flush();
    }
  }
};

Channel& TheChannel() {
  static Channel channel;
  return channel;
}

std::span<const std::byte> TextBytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

void Dispatch(LogLevel level, std::string_view prefix, DeferredFormat format, std::size_t mostBytes,
              std::span<const std::byte> payload) {
  if (LogBatch::Lines* batch = gathering) {
    if (level != LogLevel::Error) {
      batch->lines.Add(level, prefix, format, mostBytes, payload);
      if (batch->lines.Bytes() >= LogLines::FULL_BYTES) TheChannel().Take(batch->lines);
      return;
    }
    // An error line waits for everything before it: the batch goes first.
    TheChannel().Take(batch->lines);
  }
  TheChannel().Write(level, prefix, format, mostBytes, payload);
}

void DispatchText(LogLevel level, std::string_view prefix, std::string_view message) {
  Dispatch(level, prefix, nullptr, message.size(), TextBytes(message));
}

}  // namespace

void Log::Info(std::string_view message) {
  DispatchText(LogLevel::Info, {}, message);
}
void Log::Warning(std::string_view message) {
  DispatchText(LogLevel::Warning, {}, message);
}
void Log::Error(std::string_view message) {
  DispatchText(LogLevel::Error, {}, message);
}
void Log::Write(LogLevel level, std::string_view prefix, std::string_view message) {
  DispatchText(level, prefix, message);
}
void Log::WriteDeferredBytes(LogLevel level, std::string_view prefix, DeferredFormat format,
                             std::size_t mostBytes, std::span<const std::byte> values) {
  Dispatch(level, prefix, format, mostBytes, values);
}

LogBatch::LogBatch() {
  if (gathering != nullptr) return;
  lines_ = std::make_unique<Lines>();
  gathering = lines_.get();
}

LogBatch::~LogBatch() {
  if (!lines_) return;
  gathering = nullptr;
  TheChannel().Take(lines_->lines);
}

void Log::Exception(const std::exception& error) {
  std::string line = "Exception: ";
  line += error.what();
  Error(line);
}

void Log::ToConsole() {
  Channel& channel = TheChannel();
  std::lock_guard lock(channel.mutex);
  channel.file.reset();
  if (!channel.console) channel.console = Channel::MakeConsole();
}

void Log::ToFile(const std::filesystem::path& file, std::size_t maxBytes) {
  Channel& channel = TheChannel();
  std::unique_ptr<LogFile> previous;
  std::lock_guard lock(channel.mutex);
  // The earlier file is complete before the new one starts, which may be the same file.
  if (channel.file) channel.file->Flush();
  previous = std::exchange(channel.file, std::make_unique<LogFile>(file, maxBytes));
  channel.console.reset();
}

void Log::ToNothing() {
  Channel& channel = TheChannel();
  std::lock_guard lock(channel.mutex);
  channel.file.reset();
  channel.console.reset();
}

void Log::Flush() {
  Channel& channel = TheChannel();
  if (gathering != nullptr) channel.Take(gathering->lines);
  std::lock_guard lock(channel.mutex);
  if (channel.file) channel.file->Flush();
  if (channel.console) channel.console->flush();
}

LogCapture::LogCapture() : store_(std::make_shared<Store>()) {
  Channel& channel = TheChannel();
  std::lock_guard lock(channel.mutex);
  channel.captures.push_back(store_);
}

LogCapture::~LogCapture() {
  Channel& channel = TheChannel();
  std::lock_guard lock(channel.mutex);
  std::erase(channel.captures, store_);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(store_->mutex);
  return store_->lines;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(store_->mutex);
  return std::any_of(store_->lines.begin(), store_->lines.end(),
                     [&](const Line& line) { return line.text.find(text) != std::string::npos; });
}

std::size_t LogCapture::Count() const {
  std::lock_guard lock(store_->mutex);
  return store_->lines.size();
}

void LogCapture::Clear() {
  std::lock_guard lock(store_->mutex);
  store_->lines.clear();
}

}  // namespace engine
