/*
 * Checks the calendar arithmetic and the seeded choice behind the daily games. A date becomes a
 * count of days since 1970-01-01, the day with a level and a key becomes a seed, and the seed
 * decides which places of a list are drawn. The draw depends on its arguments alone, so equal
 * input gives equal games.
 */
#include "core/rules/daily_draw.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DailyDraw, DaysReadAndWriteAsDates) {
  EXPECT_EQ(daily::ParseDay("1970-01-01"), 0);
  EXPECT_EQ(daily::ParseDay("2026-12-24"), 20811);
  EXPECT_EQ(daily::ParseDay("2028-02-29"), 21243);
  EXPECT_EQ(daily::DayText(20811), "2026-12-24");
  // Rejected are days the month lacks, such as 29 February in 2027, dates before day 0, and any
  // form but four, two and two digits joined by hyphens.
  for (const char* bad : {"", "2026-12-32", "2027-02-29", "1969-12-31", "2026-1-24", "2026/12/24",
                          "2026-12-24 ", "+026-12-24", "2026-00-10", "abcd-ef-gh"}) {
    EXPECT_FALSE(daily::ParseDay(bad).has_value()) << bad;
  }
  // A UTC day begins at midnight: the millisecond before it is the day before.
  EXPECT_EQ(daily::DayOfMillis(20811LL * 86'400'000), 20811);
  EXPECT_EQ(daily::DayOfMillis(20811LL * 86'400'000 - 1), 20810);
  // Division must round down here: plain truncation would put the last millisecond of 1969 into
  // day 0.
  EXPECT_EQ(daily::DayOfMillis(-1), -1);
}

TEST(DailyDraw, DayNumbersCountFromTheFirstDay) {
  daily::Day first = *daily::ParseDay("2026-12-01");
  EXPECT_EQ(daily::DayNumber(first, first), 1);
  // Counting starts at 1, so the 24th is 23 days later and has number 24. Five days early would
  // give -4, which is raised to 1.
  EXPECT_EQ(daily::DayNumber(*daily::ParseDay("2026-12-24"), first), 24);
  EXPECT_EQ(daily::DayNumber(first - 5, first), 1);
}

// Known answers: a change here changes every player's day, so it must be deliberate.
TEST(DailyDraw, TheSameDayAndLevelDrawTheSameGamesEverywhere) {
  daily::Day day = *daily::ParseDay("2026-12-24");
  EXPECT_EQ(daily::Seed(day, 1, ""), 0xe751558dbc8b771fULL);
  std::vector<std::size_t> drawn = daily::Draw(100, 6, daily::Seed(day, 1, ""));
  EXPECT_EQ(drawn, (std::vector<std::size_t>{56, 9, 42, 31, 95, 23}));
  // A repeated call gives the same places, so no state is carried from one draw to the next.
  EXPECT_EQ(daily::Draw(100, 6, daily::Seed(day, 1, "")), drawn);
}

TEST(DailyDraw, AnotherDayLevelOrKeyDrawsOtherGames) {
  daily::Day day = *daily::ParseDay("2026-12-24");
  std::vector<std::size_t> base = daily::Draw(200, 30, daily::Seed(day, 1, ""));
  // Each line changes one argument of Seed and keeps the others, so each is shown to matter by
  // itself.
  EXPECT_NE(daily::Draw(200, 30, daily::Seed(day + 1, 1, "")), base);
  EXPECT_NE(daily::Draw(200, 30, daily::Seed(day, 2, "")), base);
  EXPECT_NE(daily::Draw(200, 30, daily::Seed(day, 1, "secret")), base);
}

TEST(DailyDraw, APlaceIsDrawnOnceAndShortListsGiveWhatTheyHave) {
  std::vector<std::size_t> drawn = daily::Draw(40, 30, 99);
  EXPECT_EQ(drawn.size(), 30U);
  // A set drops repeats, so a size of 30 means no place came twice.
  EXPECT_EQ(std::set<std::size_t>(drawn.begin(), drawn.end()).size(), 30U);
  for (std::size_t at : drawn) EXPECT_LT(at, 40U);
  EXPECT_EQ(daily::Draw(5, 30, 99).size(), 5U);
  EXPECT_TRUE(daily::Draw(0, 30, 99).empty());
}

}  // namespace
