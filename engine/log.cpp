#include "engine/log.h"

#include <algorithm>
#include <stdexcept>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

struct LogCapture::Store {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

namespace {

LogLevel FromSpd(spdlog::level::level_enum level) {
  if (level >= spdlog::level::err) return LogLevel::Error;
  if (level == spdlog::level::warn) return LogLevel::Warning;
  return LogLevel::Info;
}

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit CaptureSink(std::shared_ptr<LogCapture::Store> store) : store_(std::move(store)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard lock(store_->mutex);
    store_->lines.push_back(
        {FromSpd(msg.level), std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}

 private:
  std::shared_ptr<LogCapture::Store> store_;
};

// Two fixed sinks of the engine logger: the destination (console, file or none) and the captures.
struct Channel {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> destination =
      std::make_shared<spdlog::sinks::dist_sink_mt>();
  std::shared_ptr<spdlog::sinks::dist_sink_mt> captures =
      std::make_shared<spdlog::sinks::dist_sink_mt>();
  spdlog::logger logger{"engine", {destination, captures}};

  Channel() {
    logger.set_level(spdlog::level::info);
    logger.flush_on(spdlog::level::err);
    captures->set_pattern("%v");
    destination->add_sink(Console());
  }

  static spdlog::sink_ptr Console() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    sink->set_pattern("%H:%M:%S.%e %^%-7l%$ %v");
    return sink;
  }
};

Channel& TheChannel() {
  static Channel channel;
  return channel;
}

}  // namespace

void Log::Info(std::string_view message) {
  TheChannel().logger.info(message);
}
void Log::Warning(std::string_view message) {
  TheChannel().logger.warn(message);
}
void Log::Error(std::string_view message) {
  TheChannel().logger.error(message);
}

void Log::Exception(const std::exception& error) {
  TheChannel().logger.error("Exception: {}", error.what());
}

void Log::ToConsole() {
  TheChannel().destination->set_sinks({Channel::Console()});
}

void Log::ToFile(const std::filesystem::path& file, std::size_t maxBytes) {
  spdlog::sink_ptr sink;
  try {
    if (maxBytes == 0) {
      sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
    } else {
      sink =
          std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), maxBytes, 1, true);
    }
  } catch (const std::exception&) {
    throw std::runtime_error("cannot open the log file " + file.string());
  }
  sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %-7l %v");
  TheChannel().destination->set_sinks({sink});
}

void Log::ToNothing() {
  TheChannel().destination->set_sinks({});
}

void Log::Flush() {
  TheChannel().logger.flush();
}

LogCapture::LogCapture() : store_(std::make_shared<Store>()) {
  auto sink = std::make_shared<CaptureSink>(store_);
  TheChannel().captures->add_sink(sink);
  sink_ = sink;
}

LogCapture::~LogCapture() {
  TheChannel().captures->remove_sink(std::static_pointer_cast<CaptureSink>(sink_));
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
