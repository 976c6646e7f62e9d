/*
 * Checks the six files that SaveLevels writes, a JSON and a text file for each of three levels.
 * The games come from the global lists in Common, so a test fills those, saves and compares exact
 * bytes. A save either replaces the whole set or, on an error, leaves the whole set as it was.
 */
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "content/remote_config_manager.h"
#include "core/rules/common.h"
#include "engine/file.h"
#include "engine/log.h"

namespace fs = std::filesystem;

class LevelFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Tests fill only the levels they need, so the others must start empty for the \"[]\" checks
    // to hold.
    Common::games0 = std::make_shared<GameList>();
    Common::games1 = std::make_shared<GameList>();
    Common::games2 = std::make_shared<GameList>();
  }
  std::string Read(const std::string& name) const { return engine::ReadFile(dir / name); }

  fs::path dir;
};

TEST_F(LevelFilesTest, EmptyListsGiveBracketsAndEmptyText) {
  // The capture has to exist before the save to collect its lines. Three are expected, one for
  // each level and not one for each file.
  engine::LogCapture log;
  RemoteConfigManager::instance().SaveLevels(dir);
  for (int level = 0; level < 3; ++level) {
    EXPECT_EQ(Read("level" + std::to_string(level) + ".json"), "[]");
    EXPECT_EQ(Read("level" + std::to_string(level) + ".txt"), "");
  }
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "[Tallino]         Level0 saved");
  EXPECT_EQ(lines[2].text, "[Tallino]         Level2 saved");
}

TEST_F(LevelFilesTest, ExactBytes) {
  // The text files show the token codes: -1 is plus, -2 minus, -3 times, -4 divide and -9 the
  // equals sign. So 9,-3,2,-2,5,-9,13 becomes \"9 * 2 - 5 = 13\".
  Common::games0 = MakeGameList({{9, -3, 2, -2, 5, -9, 13}, {9, -1, 2, -2, 4, -9, 7}});
  Common::games1 = MakeGameList({{7, -4, 2, -3, 4, -9, 14}});
  RemoteConfigManager::instance().SaveLevels(dir);
  EXPECT_EQ(Read("level0.json"), "[\n  [9,-3,2,-2,5,-9,13],\n  [9,-1,2,-2,4,-9,7]\n]");
  EXPECT_EQ(Read("level0.txt"), "9 * 2 - 5 = 13\n9 + 2 - 4 = 7\n");
  EXPECT_EQ(Read("level1.json"), "[\n  [7,-4,2,-3,4,-9,14]\n]");
  EXPECT_EQ(Read("level1.txt"), "7 / 2 * 4 = 14\n");
  EXPECT_EQ(Read("level2.json"), "[]");
}

TEST_F(LevelFilesTest, SavingAgainReplacesTheFiles) {
  Common::games2 = MakeGameList({{9, -3, 2, -2, 5, -9, 13}, {9, -1, 2, -2, 4, -9, 7}});
  RemoteConfigManager::instance().SaveLevels(dir);
  // The second list is shorter, so any bytes left from the first save would show at the end of the
  // files.
  Common::games2 = MakeGameList({{1, -1, 3, -9, 4}});
  RemoteConfigManager::instance().SaveLevels(dir);
  EXPECT_EQ(Read("level2.json"), "[\n  [1,-1,3,-9,4]\n]");
  EXPECT_EQ(Read("level2.txt"), "1 + 3 = 4\n");
}

TEST_F(LevelFilesTest, AWriteErrorLeavesAllSixFilesAsTheyWere) {
  Common::games0 = MakeGameList({{9, -3, 2, -2, 5, -9, 13}});
  RemoteConfigManager::instance().SaveLevels(dir);
  // The blocked path is the last of the six, so a save that replaced files one by one would
  // already have changed the others.
  fs::remove(dir / "level2.txt");
  fs::create_directories(dir / "level2.txt");  // a directory where the last file should go
  Common::games0 = MakeGameList({{1, -1, 3, -9, 4}});
  Common::games1 = MakeGameList({{1, -1, 3, -9, 4}});
  try {
    RemoteConfigManager::instance().SaveLevels(dir);
    FAIL() << "saved over a directory";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("level2.txt: it is a directory"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Read("level0.json"), "[\n  [9,-3,2,-2,5,-9,13]\n]");
  EXPECT_EQ(Read("level0.txt"), "9 * 2 - 5 = 13\n");
  // Level 1 was given a game before the failed save, yet its file still holds the empty list of
  // the first one.
  EXPECT_EQ(Read("level1.json"), "[]");
  std::size_t entries = 0;
  // Five files and the directory standing in for level2.txt make six entries.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 6u) << "a temporary was left behind";
}
