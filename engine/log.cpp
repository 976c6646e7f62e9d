#include "engine/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <stdexcept>
#include <thread>
#include <utility>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

struct LogCapture::Store {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

namespace {

// A log file with a hand-made line layout, written through large buffers that a thread of its
// own writes out: a busy generator logs two lines per candidate, and neither a generic pattern
// formatter nor the disk should cost it more than the rest of its work. An error line, Flush
// and the end wait until everything before them is written. With a size limit, a full file moves
// to "<file>.1" and a new one starts.
class LogFile {
 public:
  LogFile(std::filesystem::path path, std::size_t maxBytes)
      : path_(std::move(path)), maxBytes_(maxBytes) {
    Open();
    buffer_.reserve(BUFFER_BYTES + 256);
    writer_ = std::thread([this] { WriteOut(); });
  }
  ~LogFile() {
    Handoff(true);
    {
      std::lock_guard lock(ioMutex_);
      stop_ = true;
    }
    ioChanged_.notify_all();
    writer_.join();
    if (file_ != nullptr) std::fclose(file_);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Called under the channel's lock, so from one thread at a time.
  void Write(LogLevel level, std::string_view prefix, std::string_view message) {
    std::size_t lineBytes = STAMP_BYTES + LEVEL_BYTES + prefix.size() + message.size() + 1;
    if (maxBytes_ != 0 && written_ + lineBytes > maxBytes_ && written_ > 0) {
      Handoff(false, true);
      written_ = 0;
    }
    Stamp();
    buffer_.append(stamp_, STAMP_BYTES).append(LevelText(level), LEVEL_BYTES);
    buffer_.append(prefix).append(message).push_back('\n');
    written_ += lineBytes;
    if (level == LogLevel::Error) {
      Handoff(true);
    } else if (buffer_.size() >= BUFFER_BYTES) {
      Handoff(false);
    }
  }

  void Flush() { Handoff(true); }

 private:
  static constexpr std::size_t BUFFER_BYTES = 64 * 1024;
  // Up to 4 MiB in flight: enough to ride out a slow moment of the disk, such as replacing a
  // large old file.
  static constexpr std::size_t MAX_QUEUED = 64;
  static constexpr std::size_t STAMP_BYTES = 24;  // "2026-12-23 16:21:05.039 "
  static constexpr std::size_t LEVEL_BYTES = 8;   // "info    "

  // Queues the filled buffer for the writer, and asks it to start a new file after it; with
  // `wait`, returns only when the file holds everything. Only a full queue makes the caller wait.
  void Handoff(bool wait, bool rotate = false) {
    std::unique_lock lock(ioMutex_);
    ioChanged_.wait(lock, [this] { return queue_.size() < MAX_QUEUED; });
    if (!buffer_.empty() || rotate) {
      queue_.push_back({std::move(buffer_), rotate});
      buffer_ = TakeSpare();
      ioChanged_.notify_all();
    }
    if (wait) ioChanged_.wait(lock, [this] { return queue_.empty() && !writing_; });
  }

  // Called with ioMutex_ held.
  std::string TakeSpare() {
    if (spares_.empty()) return {};
    std::string spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
  }

  void WriteOut() {
    std::unique_lock lock(ioMutex_);
    while (true) {
      ioChanged_.wait(lock, [this] { return !queue_.empty() || stop_; });
      if (queue_.empty()) return;
      Chunk chunk = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lock.unlock();
      if (file_ != nullptr) {
        std::fwrite(chunk.bytes.data(), 1, chunk.bytes.size(), file_);
        std::fflush(file_);
      }
      if (chunk.rotate) Rotate();
      chunk.bytes.clear();
      lock.lock();
      spares_.push_back(std::move(chunk.bytes));
      writing_ = false;
      ioChanged_.notify_all();
    }
  }

  static const char* LevelText(LogLevel level) {
    switch (level) {
      case LogLevel::Error:
        return "error   ";
      case LogLevel::Warning:
        return "warning ";
      default:
        return "info    ";
    }
  }

  void Open() {
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) {
      throw std::runtime_error("cannot open the log file " + path_.string() + ": " +
                               std::strerror(errno));
    }
  }

  // On the writer thread: replacing the old "<file>.1" can take a while on some disks.
  void Rotate() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    std::filesystem::path previous = path_;
    previous += ".1";
    std::error_code ignored;
    std::filesystem::rename(path_, previous, ignored);
    try {
      Open();
    } catch (const std::runtime_error&) {
      // The disk went away under us: lines are dropped rather than failing the caller.
    }
  }

  // The date and the second change rarely: they are formatted once a second. The coarse clock
  // (a few milliseconds of resolution) costs a fraction of the precise one.
  void Stamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    std::int64_t ms = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    std::int64_t second = ms / 1000;
    if (second != stampSecond_) {
      auto t = static_cast<std::time_t>(second);
      std::tm local{};
      localtime_r(&t, &local);
      std::strftime(stamp_, sizeof stamp_, "%Y-%m-%d %H:%M:%S.", &local);
      stampSecond_ = second;
    }
    auto milli = static_cast<int>(ms % 1000);
    stamp_[20] = static_cast<char>('0' + milli / 100);
    stamp_[21] = static_cast<char>('0' + milli / 10 % 10);
    stamp_[22] = static_cast<char>('0' + milli % 10);
    stamp_[23] = ' ';
  }

  std::filesystem::path path_;
  std::size_t maxBytes_;
  std::FILE* file_ = nullptr;
  std::size_t written_ = 0;
  std::string buffer_;
  char stamp_[32] = {};
  std::mutex ioMutex_;
  std::condition_variable ioChanged_;
  struct Chunk {
    std::string bytes;
    bool rotate = false;  // start a new file once these bytes are written
  };
  std::deque<Chunk> queue_;
  std::vector<std::string> spares_;  // written buffers, kept for their capacity
  bool writing_ = false;
  bool stop_ = false;
  std::thread writer_;
  std::int64_t stampSecond_ = -1;
};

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

// The one channel: captures, then the destination (spdlog's coloured console, a file, or none).
// One lock for a line, whichever thread writes it.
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

  void Write(LogLevel level, std::string_view prefix, std::string_view message) {
    std::lock_guard lock(mutex);
    if (captures.empty() && !file && !console) return;
    std::string joined;
    if (!captures.empty() || (!file && !prefix.empty())) joined.append(prefix).append(message);
    for (const auto& store : captures) {
      std::lock_guard storeLock(store->mutex);
      store->lines.push_back({level, joined});
    }
    if (file) {
      file->Write(level, prefix, message);
    } else if (console) {
      std::string_view text = prefix.empty() ? message : std::string_view(joined);
      console->log(spdlog::details::log_msg("engine", ToSpd(level), text));
      if (level == LogLevel::Error) console->flush();
    }
  }
};

Channel& TheChannel() {
  static Channel channel;
  return channel;
}

}  // namespace

void Log::Info(std::string_view message) {
  TheChannel().Write(LogLevel::Info, {}, message);
}
void Log::Warning(std::string_view message) {
  TheChannel().Write(LogLevel::Warning, {}, message);
}
void Log::Error(std::string_view message) {
  TheChannel().Write(LogLevel::Error, {}, message);
}
void Log::Write(LogLevel level, std::string_view prefix, std::string_view message) {
  TheChannel().Write(level, prefix, message);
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
  auto opened = std::make_unique<LogFile>(file, maxBytes);
  Channel& channel = TheChannel();
  std::lock_guard lock(channel.mutex);
  channel.file = std::move(opened);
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
