// The daily rounds kept on this device: the local deal, one day's attempt per level, the streaks
// and figures of the record across restarts, and the text a player shares.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "services/daily_share.h"
#include "services/local_daily_service.h"

namespace {

namespace fs = std::filesystem;

// Parsed during static initialization and dereferenced unchecked, so the text must be a valid day.
const daily::Day CHRISTMAS_EVE = *daily::ParseDay("2026-12-24");

// Fifty distinct games per level. The third number is the level itself, so two levels share no
// game: entry 3 is {3, -1, 1, -9, 4} for level 1 and {3, -1, 2, -9, 5} for level 2.
std::vector<std::vector<int>> LevelList(int level) {
  std::vector<std::vector<int>> games;
  for (int i = 0; i < 50; ++i) games.push_back({i, -1, level, -9, i + level});
  return games;
}

// Ten games a day, with 1 December as day 1, which makes 24 December day 24.
LocalDailyService::Settings TenADay() {
  return {10, *daily::ParseDay("2026-12-01"), ""};
}

class DailyServiceTest : public testing::Test {
 protected:
  DailyServiceTest() {
    // Named after the running test, so tests do not read each other's records. It is removed first
    // in case an earlier run ended before its cleanup.
    folder =
        fs::path(testing::TempDir()) /
        ("daily_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~DailyServiceTest() override { fs::remove_all(folder); }

  // Each call builds a new service over the same file, which is how the tests play a restart.
  std::unique_ptr<LocalDailyService> Open() {
    return std::make_unique<LocalDailyService>(folder / LocalDailyService::FILE_NAME, TenADay,
                                               LevelList);
  }
  // The callback writes to a local, so the service has to answer inside the call. Without an
  // answer the test fails and gets an empty deal instead of dereferencing nothing.
  static DailyDeal Deal(LocalDailyService& service, int level, daily::Day day) {
    std::optional<DailyDeal> dealt;
    service.Deal(level, day, [&](DailyDeal deal) { dealt = std::move(deal); });
    EXPECT_TRUE(dealt.has_value());
    return dealt.value_or(DailyDeal{});
  }
  // Plays the day's round: `solved` games of 8 s each.
  static DailyDeal Play(LocalDailyService& service, int level, daily::Day day, int solved = 3) {
    DailyDeal deal = Deal(service, level, day);
    // Times are in tenths of a second, so 80 is 8 s. Three solved games give 300 points.
    DailyRoundResult result{deal, std::vector<DailyGame>(static_cast<std::size_t>(solved), {80, 0}),
                            100 * solved};
    bool answered = false;
    service.Finish(result, [&](std::optional<DailyStanding> standing) {
      answered = true;
      EXPECT_FALSE(standing.has_value());  // nobody ranks a round drawn here
    });
    EXPECT_TRUE(answered);
    return deal;
  }
  static DailyStats Stats(LocalDailyService& service, daily::Day today) {
    DailyStats stats;
    service.Stats(today, [&](DailyStats s) { stats = s; });
    return stats;
  }

  fs::path folder;
};

TEST_F(DailyServiceTest, TheLocalDealIsTheDaysListForEveryDeviceAndNotRanked) {
  auto first = Open();
  LocalDailyService second(fs::path(), TenADay, LevelList);  // another device, no record file
  DailyDeal deal = Deal(*first, 1, CHRISTMAS_EVE);
  EXPECT_EQ(deal.games, Deal(second, 1, CHRISTMAS_EVE).games);
  EXPECT_EQ(deal.games.size(), 10U);
  EXPECT_EQ(deal.dayNumber, 24);
  EXPECT_EQ(deal.day, CHRISTMAS_EVE);
  EXPECT_FALSE(deal.ranked);
  EXPECT_FALSE(deal.practice);
  EXPECT_NE(Deal(*first, 1, CHRISTMAS_EVE + 1).games, deal.games);
  EXPECT_NE(Deal(*first, 2, CHRISTMAS_EVE).games, deal.games);
}

TEST_F(DailyServiceTest, ASecondRoundOfTheDayIsPracticeAndCountsForNothing) {
  auto service = Open();
  Play(*service, 1, CHRISTMAS_EVE, 3);
  DailyDeal again = Play(*service, 1, CHRISTMAS_EVE, 9);
  EXPECT_TRUE(again.practice);
  DailyStats stats = Stats(*service, CHRISTMAS_EVE);
  // One round, 3 games, 300 points and 8.0 s on average: the first round alone. Had the practice
  // round counted, there would be 2 rounds and 12 games.
  EXPECT_EQ(stats.levels[1], (DailyStats::Level{1, 3, 300, 8.0}));
  // Another level's round that day is that level's attempt.
  EXPECT_FALSE(Deal(*service, 0, CHRISTMAS_EVE).practice);
  EXPECT_FALSE(Deal(*service, 1, CHRISTMAS_EVE + 1).practice);
}

TEST_F(DailyServiceTest, TheRecordOutlivesARestartAndABrokenFileIsMovedAside) {
  {
    // The scope destroys the service before the next Open, so only the file can carry the record
    // over.
    auto service = Open();
    Play(*service, 0, CHRISTMAS_EVE - 1, 2);
    Play(*service, 0, CHRISTMAS_EVE, 4);
  }
  auto reopened = Open();
  DailyStats stats = Stats(*reopened, CHRISTMAS_EVE);
  // The rounds of 23 and 24 December make a streak of 2, and their 2 + 4 games make 6.
  EXPECT_EQ(stats.currentStreak, 2);
  EXPECT_EQ(stats.levels[0].rounds, 2);
  EXPECT_EQ(stats.levels[0].games, 6);
  EXPECT_TRUE(Deal(*reopened, 0, CHRISTMAS_EVE).practice);
  reopened.reset();

  // This is well-formed JSON whose only round has nothing but a day, so it is refused for its
  // content. The temporary stream closes at the end of the statement, which puts the text on disk
  // before Open reads it.
  std::ofstream(folder / LocalDailyService::FILE_NAME)
      << "{\"version\": 1, \"rounds\": [{\"day\": 3}]}";
  engine::LogCapture log;
  auto fresh = Open();
  EXPECT_TRUE(log.Contains("moved aside"));
  EXPECT_TRUE(fs::exists(folder / "daily.json.bad"));
  EXPECT_EQ(Stats(*fresh, CHRISTMAS_EVE).levels[0].rounds, 0);
  Play(*fresh, 0, CHRISTMAS_EVE);
  // `fresh` is still open here, so the round must have been written when it finished, not when the
  // service is destroyed.
  EXPECT_EQ(Stats(*Open(), CHRISTMAS_EVE).levels[0].rounds, 1);
}

TEST_F(DailyServiceTest, TheSharedTextTellsHowItWentAndNothingOfTheGames) {
  DailyDeal deal;
  deal.day = CHRISTMAS_EVE;
  deal.dayNumber = 24;
  deal.level = 1;
  deal.ranked = true;
  deal.games = {{12, -2, 5, -9, 7}};
  // With the limit of 100 passed below, 42 and exactly 100 give green and 101 gives yellow. The
  // last game is red despite its short time, because its second value is not zero.
  DailyRoundResult result{deal, {{42, 0}, {100, 0}, {101, 0}, {30, 2}}, 1234};
  auto english = [](const std::string&, const std::string& words) { return words; };
  EXPECT_EQ(ShareText(result, 3, "https://tallino.example/", 100, english),
            "Tallino daily #24, Student\n"
            "4 solved, 1234 points, rank 3\n"
            "🟩🟩🟨🟥\n"
            "https://tallino.example/\n");
  // Without a rank and a link, the result line ends in "not ranked" and the link line disappears.
  result.deal.ranked = false;
  EXPECT_EQ(ShareText(result, std::nullopt, "", 100, english),
            "Tallino daily #24, Student\n4 solved, 1234 points, not ranked\n🟩🟩🟨🟥\n");
  // `ranked` is still false, so this also shows that practice takes precedence over "not ranked".
  result.deal.practice = true;
  EXPECT_NE(ShareText(result, std::nullopt, "", 100, english).find(", practice\n"),
            std::string::npos);
}

}  // namespace
