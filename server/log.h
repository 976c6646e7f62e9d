#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/common.h>

namespace server {

// Every line goes to standard error: as text, or as one JSON object a line for a log shipper.
enum class LogFormat { TEXT, JSON };

// Makes the default logger (and the one of LogEvent) write to standard error in `format`, from
// `level` up.
void SetUpLogging(LogFormat format, spdlog::level::level_enum level);

// The fields of an event: names and values, in the order they are shown.
using LogFields = std::vector<std::pair<std::string, std::string>>;

// One line an operator counts on ("session created", "session joined", "session ended",
// "refused"): the event, then each field as name=value, or as a member of the JSON object.
void LogEvent(spdlog::level::level_enum level, std::string_view event, const LogFields& fields);

}  // namespace server
