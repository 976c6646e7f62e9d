// --fast, which the page's "&fast=1" asks for: the bot plays its round on the virtual clock,
// frames back to back, and ends with the same line as on the real clock, at each level.
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

class FastBot : public testing::TestWithParam<int> {};

TEST_P(FastBot, PlaysAWholeTrainingRoundOnTheVirtualClock) {
  const int level = GetParam();
  fs::path data = fs::path(testing::TempDir()) / ("fast_bot_" + std::to_string(level));
  fs::remove_all(data);
  fs::create_directories(data);
  ChildProcess bot(TALLINO_PROGRAM,
                   {"--headless", "--bot", "--fast", "--mode", "train", "--level",
                    std::to_string(level), "--seed", "17", "--data-dir", data.string()});
  ASSERT_EQ(bot.Wait(), 0) << bot.Err();
  std::smatch line;
  const std::string out = bot.Out();
  ASSERT_TRUE(
      std::regex_search(out, line, std::regex(R"(^level (\d), games solved (\d+), score (\d+)\n)")))
      << out;
  EXPECT_EQ(std::stoi(line[1]), level);
  EXPECT_GT(std::stoi(line[2]), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, FastBot, testing::Values(0, 1, 2));

}  // namespace
