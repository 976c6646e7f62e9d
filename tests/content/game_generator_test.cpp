/*
 * Runs GameGenerator::Generator against a temporary directory: it regenerates the levels whose
 * flags are set, then writes the level files. The run reports its end by throwing,
 * GenerationCompleted on success and another type on failure, so success is also tested with
 * EXPECT_THROW. Its input is global state: the configuration service and the lists and flags in
 * Common. A test therefore sets those first, then calls Generator, then reads the files.
 */
#include "content/game_generator.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "content/config_document.h"
#include "content/operation_generator.h"
#include "content/remote_config_manager.h"
#include "content/remote_config_service.h"
#include "core/rules/common.h"
#include "core/rules/errors.h"
#include "engine/file.h"
#include "engine/log.h"

namespace fs = std::filesystem;

class GameGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ToNothing();
    // The directory carries the test's name, so tests don't see each other's files, and it is
    // emptied first because an earlier run may have left some.
    dir = fs::path(testing::TempDir()) /
          testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The lists are global and would otherwise carry games over from the test before.
    for (int level = 0; level < 3; ++level)
      Common::GamesOfLevel(level) = std::make_shared<GameList>();
    Common::generateGamesLevel0 = Common::generateGamesLevel1 = Common::generateGamesLevel2 = false;
  }
  void TearDown() override {
    Common::generateGamesLevel0 = Common::generateGamesLevel1 = Common::generateGamesLevel2 = false;
    // The service outlives the fixture, so the document installed by Configure is taken out again
    // here.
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
  // Level 0 isn't flagged, so this game must reach level0.json unchanged while level 1 is filled
  // with 25 new ones.
  Common::games0 = MakeGameList({{9, -3, 2, -2, 5, -9, 13}});
  Common::generateGamesLevel1 = true;
  EXPECT_THROW(
      {
        try {
          GameGenerator::Generator(25, 5, dir);
        } catch (const GenerationCompleted& done) {
          EXPECT_STREQ(done.what(), "GenerateGames completato!");
          // Thrown again so that EXPECT_THROW can check the type after the text has been checked
          // here.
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

TEST_F(GameGeneratorTest, MissingNumbersKeyEndsTheRunBeforeTheFiles) {
  // Level0_numelements is the key left out. The directory starts empty, so the absence of
  // level0.json shows that nothing was written before the error.
  Configure(R"({"Level0_min": 1, "Level0_max": 20, "Level0_maxresult": 50})");
  Common::generateGamesLevel0 = true;
  EXPECT_THROW(GameGenerator::Generator(10, 1, dir), InvalidOperationError);
  EXPECT_FALSE(fs::exists(dir / "level0.json"));
}

TEST_F(GameGeneratorTest, MinAboveMaxPlusOneEndsTheRunBeforeTheFiles) {
  // The minimum of 10 is above 5 + 1; a minimum of exactly max + 1 doesn't throw in
  // CreateOperations but yields no game.
  Configure(
      R"({"Level2_numelements": 5, "Level2_min": 10, "Level2_max": 5, "Level2_maxresult": 50})");
  Common::generateGamesLevel2 = true;
  EXPECT_THROW(GameGenerator::Generator(10, 1, dir), std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir / "level0.json"));
}

TEST_F(GameGeneratorTest, ALevelWithNoGameEndsTheRunAndKeepsTheFiles) {
  Common::games0 = MakeGameList({{9, -3, 2, -2, 5, -9, 13}});
  // Files must exist before the failing run, or there would be nothing to show as preserved.
  RemoteConfigManager::instance().SaveLevels(dir);
  const std::string before = engine::ReadFile(dir / "level0.json");
  // Three different numbers from 1..2 can't be drawn.
  Configure(
      R"({"Level0_numelements": 3, "Level0_min": 1, "Level0_max": 2, "Level0_maxresult": 50})");
  Common::generateGamesLevel0 = true;
  try {
    // The search can end only by running out of time, so the limit is kept to a twentieth of a
    // second.
    GameGenerator::Generator(10, 0.05, dir);
    FAIL() << "the run completed";
  } catch (const NoGameFound& error) {
    EXPECT_EQ(std::string(error.what()),
              "Level0: no game found in 0.05 s under its bounds (3 numbers from 1 to 2, results "
              "up to 50); the level files are left as they were");
  }
  EXPECT_EQ(engine::ReadFile(dir / "level0.json"), before);
  // Asking for no game is no failure: the files are written.
  EXPECT_THROW(GameGenerator::Generator(0, 0.05, dir), GenerationCompleted);
  EXPECT_EQ(engine::ReadFile(dir / "level0.json"), "[]");
}
