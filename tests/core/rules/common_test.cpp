/*
 * Pins down the small shared helpers of the rules: how a token becomes text, how operators are
 * drawn at random, how a list is shuffled, which stored list belongs to a level, and how log lines
 * look. Random draws come from a shared generator, so the tests either seed it or check only what
 * holds for every order.
 */
#include "core/rules/common.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/rules/logger.h"
#include "engine/log.h"

TEST(Common, ConvertItemShowsDivisionAsColon) {
  // Division reads ":" here but has its own sign in DisplayItem. The code -5 belongs to no
  // operator, so it prints as a plain number.
  const std::pair<int, const char*> cases[] = {{12, "12"}, {-4, ":"}, {0, "0"},  {-5, "-5"},
                                               {-1, "+"},  {-2, "-"}, {-3, "*"}, {-9, "="}};
  for (auto [item, text] : cases) EXPECT_EQ(Common::ConvertItem(item), text) << item;
}

// The screens draw the signs a player reads; every other token as ConvertItem has it.
TEST(Common, DisplayItemDrawsTimesAndDivideSigns) {
  const std::pair<int, const char*> cases[] = {{-3, "\u00D7"}, {-4, "\u00F7"}, {-1, "+"},
                                               {-2, "-"},      {-9, "="},      {12, "12"}};
  for (auto [item, text] : cases) EXPECT_EQ(Common::DisplayItem(item), text) << item;
}

TEST(Common, GetRandomOperatorFromAList) {
  // The inner catch compares the message and throws again, because EXPECT_THROW can check only the
  // type and needs the exception to reach it.
  EXPECT_THROW(
      {
        try {
          Common::GetRandomOperator(std::span<const OPERATOR>{});
        } catch (const std::invalid_argument& error) {
          EXPECT_STREQ(error.what(), "Devi passare almeno un operatore");
          throw;
        }
      },
      std::invalid_argument);
  // A list of one leaves no choice, so every draw must return it.
  const std::array one = {OPERATOR::DIV};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Common::GetRandomOperator(one), OPERATOR::DIV);
}

TEST(Common, GetRandomOperatorDrawsAllFiveEqualIncluded) {
  // A fixed seed makes the 500 draws the same on each run.
  Common::rnd.InitState(3);
  std::set<OPERATOR> seen;
  for (int i = 0; i < 500; ++i) seen.insert(Common::GetRandomOperator());
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen.count(OPERATOR::EQUAL));
}

TEST(Common, ShuffleArrayKeepsEveryToken) {
  TokenList empty;
  Common::ShuffleArray(empty);
  EXPECT_TRUE(empty.empty());
  TokenList one = {7};
  Common::ShuffleArray(one);
  EXPECT_EQ(one, TokenList{7});

  const TokenList game = {3, -1, 4, -3, 2, 11, 5, 5};
  // One shuffle may happen to return the original order, so a change is required only once in
  // twenty.
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    TokenList shuffled = game;
    Common::ShuffleArray(shuffled);
    moved = moved || shuffled != game;
    std::sort(shuffled.begin(), shuffled.end());
    TokenList sorted = game;
    std::sort(sorted.begin(), sorted.end());
    // Sorted lists are compared rather than sets, so losing one of the two fives would show.
    ASSERT_EQ(shuffled, sorted);
  }
  EXPECT_TRUE(moved);
}

TEST(Common, LevelOutsideTheRangeSelectsLevelZero) {
  // Addresses are compared: the function returns the stored list itself, and assigning through the
  // result replaces that level's games.
  EXPECT_EQ(&Common::GamesOfLevel(1), &Common::games1);
  EXPECT_EQ(&Common::GamesOfLevel(2), &Common::games2);
  EXPECT_EQ(&Common::GenerateGamesFlag(1), &Common::generateGamesLevel1);
  for (int level : {0, -1, 3, 99}) {
    EXPECT_EQ(&Common::GamesOfLevel(level), &Common::games0);
    EXPECT_EQ(&Common::GenerateGamesFlag(level), &Common::generateGamesLevel0);
  }
}

TEST(Logger, PrefixesAndLevels) {
  engine::LogCapture capture;
  Logger::Log("a");
  Logger::LogWarning("b");
  Logger::LogError("c");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "[Tallino]         a");
  EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
  EXPECT_EQ(lines[1].text, "[Tallino]      b");
  EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
  // An error carries its mark in the text; its level is Info, as for a plain message.
  EXPECT_EQ(lines[2].text, "[Tallino]        *** ERRORE *** c");
  EXPECT_EQ(lines[2].level, engine::LogLevel::Info);
}
