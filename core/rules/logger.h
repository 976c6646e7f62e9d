#pragma once

#include <span>
#include <string_view>

#include "engine/log.h"

// The game's one logging channel: a fixed prefix, then the message, on the engine log.
// The prefixes differ in length on purpose, so the three kinds start in different columns.
class Logger {
 public:
  static constexpr std::string_view ProjectName = "Tallino";
  static constexpr std::string_view LOG_PREFIX = "[Tallino]         ";
  static constexpr std::string_view WARNING_PREFIX = "[Tallino]      ";
  static constexpr std::string_view ERROR_PREFIX = "[Tallino]        *** ERRORE *** ";

  static void Log(std::string_view message);
  // The line Log writes, with the message written by `Format(out, values)` straight into the
  // log's text, in at most `MostBytes(values)` (engine::Log::WriteDeferred). For lines logged in
  // hot loops.
  template <auto Format, auto MostBytes, typename T>
  static void LogDeferred(std::span<const T> values) {
    engine::Log::WriteDeferred<Format, MostBytes>(engine::LogLevel::Info, LOG_PREFIX, values);
  }
  static void LogWarning(std::string_view message);
  // Written at information level, like Log: the marker, not the level, tells an error.
  static void LogError(std::string_view message);
};
