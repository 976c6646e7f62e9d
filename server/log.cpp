/*
 * Builds two loggers, one for ordinary lines and one for events, over a single sink on standard
 * error. In JSON form LogEvent dumps its fields to a string, which JsonFormatter parses again to
 * merge them with the time and level. In text form the fields are joined by spaces and the sink's
 * pattern adds the rest. The chosen format is a plain global, so SetUpLogging has to run before
 * other threads log events.
 */
#include "server/log.h"

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace server {

namespace {

// LogEvent's lines come through a logger of this name, their payload a JSON object already.
constexpr const char* EVENT_LOGGER = "event";
LogFormat currentFormat = LogFormat::TEXT;

std::string UtcTime(spdlog::log_clock::time_point time) {
  // The milliseconds are split because strftime knows whole seconds only: 1500 ms gives second 1
  // and the suffix ".500Z".
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
  return text;
}

// {"time": ..., "level": ..., "msg": ...}, and an event's own fields beside; text that is not
// UTF-8 is replaced rather than breaking the line.
class JsonFormatter : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    nlohmann::ordered_json line;
    line["time"] = UtcTime(msg.time);
    const auto level = spdlog::level::to_string_view(msg.level);
    line["level"] = std::string(level.data(), level.size());
    const std::string payload(msg.payload.data(), msg.payload.size());
    nlohmann::ordered_json fields;
    // With exceptions off, a payload that does not parse gives a discarded value, which is no
    // object, so it ends up whole in "msg" below.
    if (msg.logger_name == EVENT_LOGGER)
      fields = nlohmann::ordered_json::parse(payload, nullptr, false);
    if (fields.is_object()) {
      for (auto& [key, value] : fields.items()) line[key] = value;
    } else {
      line["msg"] = payload;
    }
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    dest.append(text.data(), text.data() + text.size());
    dest.push_back('\n');
  }
  std::unique_ptr<spdlog::formatter> clone() const override {
    return std::make_unique<JsonFormatter>();
  }
};

// Registers the clone it makes, so later calls find it by name.
std::shared_ptr<spdlog::logger> EventLogger() {
  auto logger = spdlog::get(EVENT_LOGGER);
  if (logger) return logger;
  // Before SetUpLogging (a server inside a test): beside the default logger.
  logger = spdlog::default_logger()->clone(EVENT_LOGGER);
  spdlog::register_logger(logger);
  return logger;
}

}  // namespace

void SetUpLogging(LogFormat format, spdlog::level::level_enum level) {
  currentFormat = format;
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  if (format == LogFormat::JSON) {
    sink->set_formatter(std::make_unique<JsonFormatter>());
  } else {
    sink->set_formatter(
        std::make_unique<spdlog::pattern_formatter>("%Y-%m-%dT%H:%M:%S.%e%z [%^%l%$] %v"));
  }
  auto main = std::make_shared<spdlog::logger>("tallino-server", sink);
  auto events = std::make_shared<spdlog::logger>(EVENT_LOGGER, sink);
  for (const auto& logger : {main, events}) {
    logger->set_level(level);
    // Trace is the lowest level, so each line logged is flushed at once.
    logger->flush_on(spdlog::level::trace);
  }
  // Registering a name twice throws in spdlog, and EventLogger or an earlier call here may have
  // taken this one.
  spdlog::drop(EVENT_LOGGER);
  spdlog::register_logger(events);
  spdlog::set_default_logger(main);
}

void LogEvent(spdlog::level::level_enum level, std::string_view event, const LogFields& fields) {
  const auto logger = EventLogger();
  // Leaves before any text is built for a level that is switched off.
  if (!logger->should_log(level)) return;
  if (currentFormat == LogFormat::JSON) {
    nlohmann::ordered_json line;
    line["msg"] = std::string(event);
    for (const auto& [name, value] : fields) line[name] = value;
    // The text goes in as an argument, since braces in it would be read as placeholders if it were
    // the format string.
    logger->log(level, "{}",
                line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    return;
  }
  std::string text(event);
  for (const auto& [name, value] : fields) text += " " + name + "=" + value;
  logger->log(level, "{}", text);
}

}  // namespace server
