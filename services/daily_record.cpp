#include "services/daily_record.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

bool DailyRecord::Played(daily::Day day, int level) const {
  return std::any_of(rounds_.begin(), rounds_.end(),
                     [&](const Round& r) { return r.day == day && r.level == level; });
}

bool DailyRecord::Add(Round round) {
  if (Played(round.day, round.level)) return false;
  rounds_.push_back(std::move(round));
  return true;
}

namespace {

// The length of the run of played days that ends on `last`.
int RunEndingAt(const std::set<daily::Day>& days, daily::Day last) {
  int run = 0;
  while (days.count(last - run) != 0) ++run;
  return run;
}

std::size_t BarOf(std::int64_t tenths) {
  std::size_t bar = 0;
  while (bar < DailyStats::BAR_LIMITS.size() && tenths >= DailyStats::BAR_LIMITS[bar] * 10) ++bar;
  return bar;
}

}  // namespace

DailyStats DailyRecord::Stats(daily::Day today) const {
  DailyStats stats;
  std::set<daily::Day> days;
  std::array<std::int64_t, 3> tenthsPerLevel{};
  for (const Round& round : rounds_) {
    days.insert(round.day);
    if (round.level < 0 || round.level > 2) continue;
    DailyStats::Level& level = stats.levels[static_cast<std::size_t>(round.level)];
    ++level.rounds;
    level.games += static_cast<int>(round.tenths.size());
    level.best = std::max(level.best, round.score);
    for (std::int64_t t : round.tenths) {
      tenthsPerLevel[static_cast<std::size_t>(round.level)] += t;
      ++stats.histogram[BarOf(t)];
    }
  }
  for (std::size_t i = 0; i < stats.levels.size(); ++i) {
    if (stats.levels[i].games > 0)
      stats.levels[i].averageSeconds =
          static_cast<double>(tenthsPerLevel[i]) / 10.0 / stats.levels[i].games;
  }
  // Runs start where the day before was not played; each run's length is counted once.
  for (daily::Day day : days) {
    if (days.count(day - 1) != 0) continue;
    int run = 0;
    while (days.count(day + run) != 0) ++run;
    stats.longestStreak = std::max(stats.longestStreak, run);
  }
  // Today still open: a streak that reached yesterday is alive until today ends.
  stats.currentStreak =
      days.count(today) != 0 ? RunEndingAt(days, today) : RunEndingAt(days, today - 1);
  return stats;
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
    auto day = item.is_object() && item.contains("day") && item["day"].is_string()
                   ? daily::ParseDay(item["day"].get<std::string>())
                   : std::nullopt;
    if (!day) throw std::runtime_error("a daily round has no valid day");
    round.day = *day;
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
    record.Add(std::move(round));
  }
  return record;
}
