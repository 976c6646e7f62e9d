/*
 * Holds the daily rounds in memory and turns them into JSON text and back. Add() is the one way
 * in, also for rounds read from text, so a day and level never appear twice. Reading is all or
 * nothing: the first bad round throws and no partial record is returned.
 */
#include "services/daily_record.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

bool DailyRecord::Played(daily::Day day, int level) const {
  return std::any_of(rounds_.begin(), rounds_.end(),
                     [&](const Round& r) { return r.day == day && r.level == level; });
}

// The first attempt wins. A second round for the same day and level is dropped even if its score
// is higher.
bool DailyRecord::Add(Round round) {
  if (Played(round.day, round.level)) return false;
  rounds_.push_back(std::move(round));
  return true;
}

DailyStats DailyRecord::Stats(daily::Day today) const {
  return daily::CountStats(rounds_, today);
}

std::string DailyRecord::ToJson() const {
  nlohmann::json rounds = nlohmann::json::array();
  for (const Round& round : rounds_) {
    rounds.push_back({{"day", daily::DayText(round.day)},
                      {"level", round.level},
                      {"score", round.score},
                      {"tenths", round.tenths}});
  }
  return nlohmann::json{{"version", 1}, {"rounds", rounds}}.dump();
}

DailyRecord DailyRecord::FromJson(const std::string& text) {
  // With exceptions switched off, malformed text gives a discarded value, which the next check
  // turns into this function's own error.
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object())
    throw std::runtime_error("the daily record is not a JSON object");
  if (document.value("version", 0) != 1)
    throw std::runtime_error("the daily record has an unknown version");
  auto rounds = document.find("rounds");
  if (rounds == document.end() || !rounds->is_array())
    throw std::runtime_error("the daily record has no list of rounds");
  DailyRecord record;
  for (const nlohmann::json& item : *rounds) {
    Round round;
    // This check comes first because it also proves that the item is an object, which the value()
    // calls below need.
    auto day = item.is_object() && item.contains("day") && item["day"].is_string()
                   ? daily::ParseDay(item["day"].get<std::string>())
                   : std::nullopt;
    if (!day) throw std::runtime_error("a daily round has no valid day");
    round.day = *day;
    // A missing field becomes null here and then fails the type checks. The references are bound
    // to temporaries, which live on until the end of the loop body.
    const nlohmann::json& level = item.value("level", nlohmann::json());
    const nlohmann::json& score = item.value("score", nlohmann::json());
    const nlohmann::json& tenths = item.value("tenths", nlohmann::json());
    if (!level.is_number_integer() || level.get<int>() < 0 || level.get<int>() > 2)
      throw std::runtime_error("a daily round has no valid level");
    if (!score.is_number_integer() || !tenths.is_array())
      throw std::runtime_error("a daily round has no valid score or times");
    round.level = level.get<int>();
    round.score = score.get<std::int64_t>();
    for (const nlohmann::json& t : tenths) {
      if (!t.is_number_integer() || t.get<std::int64_t>() < 0)
        throw std::runtime_error("a daily round has a time that is not a count of tenths");
      round.tenths.push_back(t.get<std::int64_t>());
    }
    // The result is ignored on purpose of the rule in Add(): a repeated day and level in the text
    // is skipped, not an error.
    record.Add(std::move(round));
  }
  return record;
}
