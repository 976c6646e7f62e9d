#include "core/rules/daily_stats.h"

#include <algorithm>
#include <set>

namespace daily {

namespace {

// The length of the run of played days that ends on `last`.
int RunEndingAt(const std::set<Day>& days, Day last) {
  int run = 0;
  while (days.count(last - run) != 0) ++run;
  return run;
}

std::size_t BarOf(std::int64_t tenths) {
  std::size_t bar = 0;
  while (bar < Stats::BAR_LIMITS.size() && tenths >= Stats::BAR_LIMITS[bar] * 10) ++bar;
  return bar;
}

}  // namespace

Stats CountStats(const std::vector<Played>& rounds, Day today) {
  Stats stats;
  std::set<Day> days;
  std::array<std::int64_t, 3> tenthsPerLevel{};
  for (const Played& round : rounds) {
    days.insert(round.day);
    if (round.level < 0 || round.level > 2) continue;
    Stats::Level& level = stats.levels[static_cast<std::size_t>(round.level)];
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
  for (Day day : days) {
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

}  // namespace daily
