/*
 * Checks that a generation run refills the lists of the flagged levels, then writes the level
 * files, and that even a successful run ends by throwing GenerationCompleted. A test installs a
 * configuration with Configure if its level needs one, raises a flag in Common and runs the
 * generator into its own folder. Lists, flags, configuration and log output are shared by the
 * whole process, so SetUp and TearDown reset them around each test.
 */
#include "content/game_generator.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "content/config_document.h"
#include "content/operation_generator.h"
#include "content/remote_config_service.h"
#include "core/common.h"
#include "core/errors.h"
#include "engine/file.h"
#include "engine/log.h"

namespace fs = std::filesystem;

class GameGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ToNothing();
    dir = fs::path(testing::TempDir()) /
          testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // New lists for each test: games left by an earlier one would otherwise end up in the files
    // checked here.
    for (int level = 0; level < 3; ++level)
      Common::GamesOfLevel(level) = std::make_shared<GameList>();
    Common::generateGamesLevel0 = Common::generateGamesLevel1 = Common::generateGamesLevel2 = false;
  }
  void TearDown() override {
    Common::generateGamesLevel0 = Common::generateGamesLevel1 = Common::generateGamesLevel2 = false;
    RemoteConfigService::SetInstance(nullptr);
    engine::Log::ToConsole();
  }
  void Configure(const char* json) {
    RemoteConfigService::SetInstance(
        std::make_shared<ConfigDocument>(ConfigDocument::Parse(json, "t")));
  }

  fs::path dir;
};

TEST_F(GameGeneratorTest, RegeneratesFlaggedLevelsThenWritesAllFiles) {
  Configure(
      R"({"Level1_numelements": 4, "Level1_min": 1, "Level1_max": 30, "Level1_maxresult": 100})");
  Common::games0 = MakeGameList({{9, -3, 2, -2, 5, -9, 13}});
  Common::generateGamesLevel1 = true;
  // The inner catch checks the message and rethrows, so that EXPECT_THROW still sees the
  // exception's type.
  EXPECT_THROW(
      {
        try {
          GameGenerator::Generator(25, 5, dir);
        } catch (const GenerationCompleted& done) {
          EXPECT_STREQ(done.what(), "GenerateGames completato!");
          throw;
        }
      },
      GenerationCompleted);
  EXPECT_EQ(Common::games1->size(), 25u);
  EXPECT_EQ(engine::ReadFile(dir / "level0.json"), "[\n  [9,-3,2,-2,5,-9,13]\n]") << "kept";
  EXPECT_EQ(engine::ReadFile(dir / "level2.json"), "[]");
  EXPECT_TRUE(fs::exists(dir / "level1.txt"));
}

TEST_F(GameGeneratorTest, NoFlagStillWritesTheFiles) {
  EXPECT_THROW(GameGenerator::Generator(10, 1, dir), GenerationCompleted);
  EXPECT_EQ(engine::ReadFile(dir / "level1.json"), "[]");
}

// Level0_numelements is the one key left out. The absent level0.json shows that generation fails
// before any writing starts.
TEST_F(GameGeneratorTest, MissingNumbersKeyEndsTheRunBeforeTheFiles) {
  Configure(R"({"Level0_min": 1, "Level0_max": 20, "Level0_maxresult": 50})");
  Common::generateGamesLevel0 = true;
  EXPECT_THROW(GameGenerator::Generator(10, 1, dir), InvalidOperationError);
  EXPECT_FALSE(fs::exists(dir / "level0.json"));
}

// The minimum 10 is above 5 + 1 = 6. Level 0's file is the one looked for, though level 2 is at
// fault: a late level's failure must leave no earlier level's file behind.
TEST_F(GameGeneratorTest, MinAboveMaxPlusOneEndsTheRunBeforeTheFiles) {
  Configure(
      R"({"Level2_numelements": 5, "Level2_min": 10, "Level2_max": 5, "Level2_maxresult": 50})");
  Common::generateGamesLevel2 = true;
  EXPECT_THROW(GameGenerator::Generator(10, 1, dir), std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir / "level0.json"));
}
