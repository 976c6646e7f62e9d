// tallino as a player and a tester run it: headless, under its script driver or its bot, on
// small fixture configurations, with a data folder of its own per run.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string FIXTURES = TALLINO_FIXTURES;
const std::string SCRIPTS = TALLINO_SCRIPTS;

class AppProgram : public testing::Test {
 protected:
  void SetUp() override {
    data = fs::path(testing::TempDir()) /
           ("app_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(data);
    fs::create_directories(data);
  }

  // The game headless on the small fixture, a fixed seed and this test's data folder; past the
  // first game unless the test is about a first start.
  ProgramResult Run(std::vector<std::string> extra,
                    const std::string& config = FIXTURES + "/small-config.json") {
    std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--seed", "7"};
    if (!firstStart) args.push_back("--no-first-game");
    if (!config.empty()) {
      args.push_back("--config");
      args.push_back(config);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(TALLINO_PROGRAM, args);
  }
  ProgramResult Script(const std::string& name, std::vector<std::string> extra = {},
                       const std::string& config = FIXTURES + "/small-config.json") {
    extra.push_back("--script");
    extra.push_back(SCRIPTS + "/" + name);
    return Run(extra, config);
  }

  fs::path data;
  bool firstStart = false;
};

testing::AssertionResult Passed(const ProgramResult& result) {
  if (result.exitCode == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "exit " << result.exitCode << "\n"
                                     << result.err << result.out;
}

// Each script walks the screens and checks what they show; they pass alone.
class AppScript : public AppProgram, public testing::WithParamInterface<const char*> {};

TEST_P(AppScript, Passes) {
  EXPECT_TRUE(Passed(Script(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Screens, AppScript,
                         testing::Values("train_level0.txt", "train_level1.txt",
                                         "train_level2_keyboard.txt", "menus.txt",
                                         "interruption.txt", "window_focus.txt", "back_key.txt",
                                         "result_card.txt", "practice.txt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// The first start walks through the first game before "Main"; the next start does not, and
// Help plays it again.
TEST_F(AppProgram, AFirstStartWalksThroughTheFirstGameOnce) {
  firstStart = true;
  ASSERT_TRUE(Passed(Script("first_game.txt")));
  EXPECT_TRUE(Passed(Script("first_game_again.txt")));
}

TEST_F(AppProgram, FriendRoomScreenSharesJoinsAndLetsGo) {
  // No server answers on port 1: the screen shows what it does while it waits.
  EXPECT_TRUE(Passed(Script("friend_room.txt", {"--server", "127.0.0.1:1"})));
}

TEST_F(AppProgram, RestartKeepsThePreferences) {
  ASSERT_TRUE(Passed(Script("music_on.txt")));
  EXPECT_TRUE(Passed(Script("music_still_on.txt")));
}

TEST_F(AppProgram, RestartKeepsTheReadingChoices) {
  ASSERT_TRUE(Passed(Script("reading_choices_on.txt")));
  EXPECT_TRUE(Passed(Script("reading_choices_still_on.txt")));
}

// The larger text in both languages: no text of the main screens is cut by its box (rounds of
// 8 s reach the result card soon).
TEST_F(AppProgram, LargerTextFitsItsBoxes) {
  for (const char* language : {"English", "Italian"}) {
    fs::remove_all(data);
    fs::create_directories(data);
    EXPECT_TRUE(Passed(Script("larger_text_layout.txt", {"--lang", language},
                              FIXTURES + "/short-rounds-config.json")))
        << language;
  }
}

TEST_F(AppProgram, BrokenConfigurationFallsBackToTheBundledOne) {
  ProgramResult result = Script("bundled_config.txt", {}, FIXTURES + "/broken-config.json");
  EXPECT_TRUE(Passed(result));
}

// A new player signs in, plays two rounds and finds the scores and achievements again after a
// restart: the games service keeps them in the data folder.
TEST_F(AppProgram, GamesServiceKeepsAPlayerAcrossARestart) {
  ASSERT_TRUE(Passed(Script("services_first_start.txt")));
  EXPECT_TRUE(fs::exists(data / "games.db"));
  EXPECT_TRUE(Passed(Script("services_after_restart.txt")));
}

TEST_F(AppProgram, ACorruptGamesStoreIsMovedAside) {
  { std::ofstream(data / "games.db") << "not a database either"; }
  EXPECT_TRUE(Passed(Script("menus.txt")));
  bool movedAside = false;
  for (const auto& entry : fs::directory_iterator(data)) {
    movedAside |= entry.path().filename().string().rfind("games.db.broken-", 0) == 0;
  }
  EXPECT_TRUE(movedAside);
}

TEST_F(AppProgram, PageTurnsAndReducedMotion) {
  EXPECT_TRUE(Passed(Script("page_turn.txt")));
  EXPECT_TRUE(Passed(Script("reduce_motion_flag.txt", {"--reduce-motion"})));
}

TEST_F(AppProgram, AFailedInterstitialStillEndsTheRound) {
  EXPECT_TRUE(Passed(Script("ads_fail_show.txt", {"--ads", "fail-show"})));
  EXPECT_EQ(RunProgram(TALLINO_PROGRAM, {"--headless", "--ads", "sometimes"}).exitCode, 2);
}

// At a phone's size, the design's and a desktop's (its banner the tallest); the boxes are the
// same in every language, their words fitted inside.
TEST_F(AppProgram, WhatAScreenLaysOverItselfCoversNothingItShows) {
  for (auto [width, height] : {std::pair{"360", "640"}, {"540", "960"}, {"1920", "1080"}}) {
    fs::remove_all(data);
    fs::create_directories(data);
    EXPECT_TRUE(Passed(Script("clear_layout.txt", {"--width", width, "--height", height})))
        << width << " x " << height;
  }
}

// An earned achievement's note, wherever it shows, covers nothing a player needs and keeps its
// words in its box at the larger text: at the three sizes in both languages, and with reduce
// motion. No server answers on port 1 for the friend's screen.
// The achievement note clears the timer, the tiles and every screen's buttons in each language
// at each size, and with reduce motion: a test each, as each is a whole walk of the screens.
struct NoteLayout {
  const char* name;
  std::vector<std::string> args;
};

class AchievementNote : public AppProgram, public testing::WithParamInterface<NoteLayout> {};

TEST_P(AchievementNote, CoversNothingAPlayerNeeds) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--server", "127.0.0.1:1"});
  EXPECT_TRUE(Passed(Script("achievement_note_layout.txt", args)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AchievementNote,
    testing::Values(
        NoteLayout{"English360x640", {"--lang", "English", "--width", "360", "--height", "640"}},
        NoteLayout{"English540x960", {"--lang", "English", "--width", "540", "--height", "960"}},
        NoteLayout{"English1920x1080",
                   {"--lang", "English", "--width", "1920", "--height", "1080"}},
        NoteLayout{"Italian360x640", {"--lang", "Italian", "--width", "360", "--height", "640"}},
        NoteLayout{"Italian540x960", {"--lang", "Italian", "--width", "540", "--height", "960"}},
        NoteLayout{"Italian1920x1080",
                   {"--lang", "Italian", "--width", "1920", "--height", "1080"}},
        NoteLayout{"ReduceMotion", {"--reduce-motion"}}),
    [](const testing::TestParamInfo<NoteLayout>& info) { return std::string(info.param.name); });

TEST_F(AppProgram, ItalianScreens) {
  EXPECT_TRUE(Passed(Script("italian.txt", {"--lang", "Italian"})));
}

TEST_F(AppProgram, AnEarnedAchievementIsNamedInThePlayersLanguage) {
  EXPECT_TRUE(Passed(Script("italian_trophy.txt", {"--lang", "Italian"})));
}

TEST_F(AppProgram, CorruptPreferencesAreMovedAside) {
  { std::ofstream(data / "prefs.db") << "this is not a database, just bytes a crash left"; }
  EXPECT_TRUE(Passed(Script("menus.txt")));
  bool movedAside = false;
  for (const auto& entry : fs::directory_iterator(data)) {
    movedAside |= entry.path().filename().string().rfind("prefs.db.broken-", 0) == 0;
  }
  EXPECT_TRUE(movedAside);
}

// Stores that open as if whole: a damaged page of their tables, as a bad disk leaves it.
TEST_F(AppProgram, BitFlippedStoresAreMovedAside) {
  ASSERT_TRUE(Passed(Script("services_first_start.txt")));
  for (const char* name : {"prefs.db", "games.db"}) {
    std::fstream file(data / name, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char size[2] = {};
    file.seekg(16);
    file.read(reinterpret_cast<char*>(size), 2);
    const std::streamoff pageSize = size[0] * 256 + size[1];
    // The second page holds the first table's root: its header bytes flipped.
    for (std::streamoff at = pageSize; at < pageSize + 8; ++at) {
      file.seekg(at);
      const int byte = file.get();
      file.seekp(at);
      file.put(static_cast<char>(byte ^ 0xA5));
    }
    ASSERT_TRUE(file.good()) << name;
  }
  EXPECT_TRUE(Passed(Script("menus.txt")));
  for (const char* name : {"prefs.db.broken-", "games.db.broken-"}) {
    bool movedAside = false;
    for (const auto& entry : fs::directory_iterator(data)) {
      movedAside |= entry.path().filename().string().rfind(name, 0) == 0;
    }
    EXPECT_TRUE(movedAside) << name;
  }
}

TEST_F(AppProgram, BotPlaysARoundAndSaysHowItWent) {
  // Five different games: the bot plans each one afresh and solves them all.
  ProgramResult result = Run({"--bot", "--bot-delay", "0.02", "--mode", "train", "--level", "0"},
                             FIXTURES + "/five-games-config.json");
  ASSERT_TRUE(Passed(result));
  EXPECT_EQ(result.out.substr(0, 25), "level 0, games solved 5, ") << result.out;
}

// A round played alone takes the virtual clock, as a script does: the same seed, the same round
// to the tenth of a second, however loaded the machine.
TEST_F(AppProgram, ABotAloneRunsOnTheVirtualClock) {
  const std::vector<std::string> bot{"--bot", "--bot-delay", "0.3", "--mode",
                                     "train", "--level",     "1"};
  ProgramResult first = Run(bot, FIXTURES + "/five-games-config.json");
  ASSERT_TRUE(Passed(first));
  fs::remove_all(data);
  fs::create_directories(data);
  ProgramResult second = Run(bot, FIXTURES + "/five-games-config.json");
  ASSERT_TRUE(Passed(second));
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.err.find("Bot: playing on the virtual clock"), std::string::npos) << first.err;
  // --real-time keeps the wall clock, as a match's bot always does.
  std::vector<std::string> wall = bot;
  wall.push_back("--real-time");
  ProgramResult timed = Run(wall, FIXTURES + "/five-games-config.json");
  ASSERT_TRUE(Passed(timed));
  EXPECT_NE(timed.err.find("Bot: playing on real time"), std::string::npos) << timed.err;
}

// Without a games service the day's round is drawn here and not ranked; the card shares it and
// leads to the statistics, which "Main" reaches too.
TEST_F(AppProgram, TheDaysRoundOfflineIsNotRankedAndShared) {
  EXPECT_TRUE(Passed(Script("daily_offline.txt", {"--today", "2026-12-24"})));
}

// One attempt a day and level: the second round of the day is practice, the next day's is that
// day's, and the record survives each restart. Offline nothing is ranked.
TEST_F(AppProgram, BotPlaysTheDaysRoundThenPracticeThenTheNextDay) {
  auto daily = [&](const char* day) {
    ProgramResult result =
        Run({"--bot", "--bot-delay", "0.02", "--mode", "daily", "--level", "0", "--today", day},
            FIXTURES + "/five-games-config.json");
    EXPECT_TRUE(Passed(result));
    return result.out;
  };
  std::string first = daily("2026-12-24");
  EXPECT_EQ(first.substr(0, 32), "level 0, day 24, games solved 5,") << first;
  EXPECT_EQ(first.find("rank"), std::string::npos) << first;
  EXPECT_EQ(first.find("practice"), std::string::npos) << first;
  std::string second = daily("2026-12-24");
  EXPECT_NE(second.find(", practice\n"), std::string::npos) << second;
  std::string next = daily("2026-12-25");
  EXPECT_EQ(next.substr(0, 16), "level 0, day 25,") << next;
  EXPECT_EQ(next.find("practice"), std::string::npos) << next;
  std::ifstream record(data / "daily.json");
  std::string text((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"2026-12-24\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"2026-12-25\""), std::string::npos) << text;
}

TEST_F(AppProgram, BadCommandLinesAreRefused) {
  const std::vector<std::vector<std::string>> cases{
      {"--headless", "--bot", "--level", "3"},
      {"--headless", "--script", "/no/such/script.txt"},
      {"--headless", "--seed", "-1"},
      {"--headless", "--seed", "18446744073709551616"},
      {"--headless", "--seed", "1e23"},
      {"--headless", "--mode", "chess"},
      {"--headless", "--today", "2026-02-30"},
      {"--headless", "--today", "tomorrow"},
      {"--no-such-flag"},
  };
  for (const auto& args : cases) {
    ProgramResult result = RunProgram(TALLINO_PROGRAM, args);
    EXPECT_EQ(result.exitCode, 2) << args.back();
    EXPECT_FALSE(result.err.empty()) << args.back();
  }
}

}  // namespace
