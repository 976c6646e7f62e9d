/*
 * Passes each message to the engine log with the prefix of its kind; only warnings use the warning
 * level.
 */
#include "core/rules/logger.h"

#include "engine/log.h"

void Logger::Log(std::string_view message) {
  engine::Log::Write(engine::LogLevel::Info, LOG_PREFIX, message);
}

void Logger::LogWarning(std::string_view message) {
  engine::Log::Write(engine::LogLevel::Warning, WARNING_PREFIX, message);
}

void Logger::LogError(std::string_view message) {
  engine::Log::Write(engine::LogLevel::Info, ERROR_PREFIX, message);
}
