// The daily round as the play screen feeds it: each game's time and wrong tries, and a round
// that counts for the day it was dealt whenever it ends.

#include "core/daily_round.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "services/daily_share.h"
#include "services/local_daily_service.h"

namespace {

const daily::Day DAY = *daily::ParseDay("2026-12-24");

class DailyRoundTest : public testing::Test {
 protected:
  void SetUp() override {
    service = std::make_shared<LocalDailyService>(
        std::filesystem::path(),
        [] {
          return LocalDailyService::Settings{5, DAY - 23, ""};
        },
        [](int) {
          return std::vector<std::vector<int>>(8, {1, -1, 2, -9, 3});
        });
    DailyService::SetCurrent(service);
  }
  void TearDown() override {
    DailyRound::Clear();
    DailyService::SetCurrent(nullptr);
    DailyService::SetToday(std::nullopt);
  }
  DailyDeal DealToday() {
    std::optional<DailyDeal> dealt;
    DailyService::Current().Deal(0, DailyService::Today(), [&](DailyDeal d) { dealt = d; });
    return *dealt;
  }

  std::shared_ptr<LocalDailyService> service;
};

TEST_F(DailyRoundTest, EachGameKeepsItsTimeAndItsWrongTries) {
  DailyService::SetToday(DAY);
  DailyRound::Begin(DealToday());
  // A 90 s round: the first game solved with 82.35 s left, the second after two wrong answers.
  DailyRound::Right(82350, 90000);
  DailyRound::Wrong();
  DailyRound::Wrong();
  DailyRound::Right(70000, 90000);
  DailyRound::Right(69990, 90000);
  DailyRound::Finish(321);
  ASSERT_TRUE(DailyRound::Ended().has_value());
  const DailyRoundResult& result = DailyRound::Ended()->result;
  ASSERT_EQ(result.solved.size(), 3U);
  EXPECT_EQ(result.solved[0].tenths, 76);
  EXPECT_EQ(result.solved[1].tenths, 123);
  EXPECT_EQ(result.solved[1].wrongTries, 2);
  EXPECT_EQ(result.solved[2].tenths, 0);
  EXPECT_EQ(result.score, 321);
  EXPECT_TRUE(DailyRound::Ended()->answered);
  EXPECT_FALSE(DailyRound::Active());
  EXPECT_EQ(MarksOf(result.solved, 100),
            (std::vector<DailyMark>{DailyMark::Fast, DailyMark::WrongTries, DailyMark::Fast}));
}

TEST_F(DailyRoundTest, ARoundOverMidnightCountsForTheDayItWasDealt) {
  DailyService::SetToday(DAY);
  DailyRound::Begin(DealToday());
  DailyRound::Right(80000, 90000);
  DailyService::SetToday(DAY + 1);  // UTC midnight passes during the round
  DailyRound::Finish(50);
  EXPECT_TRUE(service->Record().Played(DAY, 0));
  EXPECT_FALSE(service->Record().Played(DAY + 1, 0));
  EXPECT_EQ(service->Record().Stats(DAY + 1).currentStreak, 1);
  // The new day's round is that day's attempt, not practice.
  EXPECT_FALSE(DealToday().practice);
}

}  // namespace
