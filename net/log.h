#pragma once

#include <functional>
#include <string_view>

namespace net {

enum class LogLevel { INFO, WARNING, ERROR };

// Where the client layer's log lines go; the game routes them to its own log. Silent until set.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);
void Log(LogLevel level, std::string_view line);

}  // namespace net
