/*
 * Puts the prefix of the called method before the message and passes the joined line to the
 * engine's log.
 */
#include "core/logger.h"

#include <string>

#include "engine/log.h"

namespace {
std::string Prefixed(std::string_view prefix, std::string_view message) {
  std::string line;
  // Reserving both lengths lets the two appends run without growing the buffer.
  line.reserve(prefix.size() + message.size());
  line.append(prefix).append(message);
  return line;
}
}  // namespace

void Logger::Log(std::string_view message) {
  engine::Log::Info(Prefixed(LOG_PREFIX, message));
}

void Logger::LogWarning(std::string_view message) {
  engine::Log::Warning(Prefixed(WARNING_PREFIX, message));
}

void Logger::LogError(std::string_view message) {
  engine::Log::Info(Prefixed(ERROR_PREFIX, message));
}
