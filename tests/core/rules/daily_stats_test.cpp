// The daily record's figures: streaks of days played, each level's rounds, games, best and
// average, and the solve-time histogram.

#include "core/rules/daily_stats.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

const daily::Day DAY = *daily::ParseDay("2026-12-24");

TEST(DailyStats, StreaksCountDaysPlayedInARowAndBreakOnAMissedDay) {
  std::vector<daily::Played> record;
  auto add = [&](daily::Day day, int level) { record.push_back({day, level, 10, {50}}); };
  const daily::Day d = DAY;
  add(d - 10, 0);
  add(d - 9, 0);
  add(d - 8, 2);  // three days: the longest run
  add(d - 2, 0);  // d - 3 missed
  add(d - 1, 0);
  add(d - 1, 1);  // two levels on one day are one day
  struct Case {
    daily::Day today;
    int current;
  };
  for (const Case& c :
       {Case{d - 1, 2}, Case{d, 2}, Case{d + 1, 0}, Case{d - 8, 3}, Case{d - 5, 0}}) {
    daily::Stats stats = daily::CountStats(record, c.today);
    EXPECT_EQ(stats.currentStreak, c.current) << daily::DayText(c.today);
  }
  EXPECT_EQ(daily::CountStats(record, d).longestStreak, 3);
  add(d, 2);
  EXPECT_EQ(daily::CountStats(record, d).currentStreak, 3);
  EXPECT_EQ(daily::CountStats(record, d).longestStreak, 3);
}

TEST(DailyStats, SolveTimesFillTheHistogramsBars) {
  // 4.9 s, 5.0 s, 29.9 s, 61 s, 10 min.
  daily::Stats stats = daily::CountStats({{DAY, 0, 10, {49, 50, 299, 610, 6000}}}, DAY);
  EXPECT_EQ(stats.histogram, (std::array<int, 8>{1, 1, 0, 0, 1, 0, 0, 2}));
  EXPECT_DOUBLE_EQ(stats.levels[0].averageSeconds, 140.16);
}

}  // namespace
