// The conventions a player and a packager expect of the three programs: --version, usage errors
// exit 2, a bot that could not play fails, tallino-gen's "-" for standard input and output and
// its log in the state folder, and the game's folders apart by kind under XDG.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string GAME = TALLINO_PROGRAM;
const std::string GEN = TALLINO_GEN;
const std::string SERVER = TALLINO_SERVER;
const std::string FIXTURES = TALLINO_FIXTURES;

class Conventions : public testing::Test {
 protected:
  void SetUp() override {
    folder =
        fs::path(testing::TempDir()) /
        ("install_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder / "home");
    // A clean home with no XDG variables: the defaults under it are the folders used.
    setenv("HOME", (folder / "home").c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) unsetenv(name);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

TEST_F(Conventions, EveryProgramTellsItsVersion) {
  for (const auto& [program, name] :
       {std::pair{GAME, "tallino"}, {GEN, "tallino-gen"}, {SERVER, "tallino-server"}}) {
    ProgramResult result = RunProgram(program, {"--version"});
    EXPECT_EQ(result.exitCode, 0) << name << result.err;
    EXPECT_EQ(result.out, std::string(name) + " " + TALLINO_VERSION + "\n");
  }
}

TEST_F(Conventions, UsageErrorsExitTwoWithAMessage) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {GAME, {"--no-such-flag"}},
      {GAME, {"--level", "9"}},
      {GEN, {"--no-such-flag"}},
      {GEN, {}},
      {GEN, {"eval"}},
      {SERVER, {"--no-such-flag"}},
      {SERVER, {"--port", "many"}},
  };
  for (const auto& [program, args] : cases) {
    ProgramResult result = RunProgram(program, args);
    std::string shown = program + (args.empty() ? "" : " " + args.front());
    EXPECT_EQ(result.exitCode, 2) << shown;
    EXPECT_FALSE(result.err.empty()) << shown;
  }
}

TEST_F(Conventions, ABotThatSolvesNothingFails) {
  // A short round in which every answer is wrong.
  nlohmann::json config;
  std::ifstream(FIXTURES + "/five-games-config.json") >> config;
  config["Level0_duration"] = 3;
  fs::path file = folder / "short-config.json";
  std::ofstream(file) << config.dump();
  ProgramResult result = RunProgram(
      GAME, {"--headless", "--bot", "--bot-errors", "1", "--bot-delay", "0.05", "--level", "0",
             "--config", file.string(), "--data-dir", (folder / "data").string()});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("games solved 0,"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("tallino: the bot solved no game"), std::string::npos);
}

TEST_F(Conventions, TheContentToolReadsAndWritesADashAsTheStandardStreams) {
  fs::path levels = folder / "levels";
  ProgramResult made = RunProgram(
      GEN, {"levels", "--levels", "0", "--count", "3", "--seed", "5", "--out", levels.string()},
      folder.string());
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The configuration from standard input, the written document on standard output.
  const std::string config = FIXTURES + "/five-games-config.json";
  ProgramResult piped =
      RunProgram("/bin/sh", {"-c", "\"$0\" config --config - --levels-dir \"$1\" --out - < \"$2\"",
                             GEN, levels.string(), config});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  nlohmann::json document = nlohmann::json::parse(piped.out);
  EXPECT_EQ(document["Level0"].size(), 3u);
  EXPECT_EQ(document["Level0_duration"], 60);
  EXPECT_NE(piped.err.find("Wrote standard output (3, "), std::string::npos) << piped.err;
  EXPECT_FALSE(fs::exists("-"));

  // The levels from a configuration on standard input; a bad one is refused by name.
  ProgramResult fromStdin = RunProgram(
      "/bin/sh", {"-c", "\"$0\" levels --config - --levels 1 --count 2 --out \"$1\" < \"$2\"", GEN,
                  (folder / "more").string(), config});
  EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
  EXPECT_TRUE(fs::exists(folder / "more" / "level1.json"));
  ProgramResult broken =
      RunProgram("/bin/sh", {"-c",
                             "echo '{\"Level0\": 3' | \"$0\" config --config - --levels-dir \"$1\" "
                             "--out \"$2\"",
                             GEN, levels.string(), (folder / "never.json").string()});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.err.find("standard input"), std::string::npos) << broken.err;
  EXPECT_FALSE(fs::exists(folder / "never.json"));
}

TEST_F(Conventions, TheContentToolLogsToTheStateFolder) {
  fs::path work = folder / "work";
  fs::create_directories(work);
  ProgramResult result =
      RunProgram(GEN, {"levels", "--levels", "0", "--count", "2", "--seed", "1", "--out", "out"},
                 work.string());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_GT(fs::file_size(folder / "home/.local/state/tallino/tallino-gen.log"), 0u);
  EXPECT_FALSE(fs::exists(work / "tallino-gen.log"));
  // --log still names the file.
  result = RunProgram(GEN,
                      {"levels", "--levels", "0", "--count", "2", "--seed", "1", "--out", "out",
                       "--log", "here.log"},
                      work.string());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::exists(work / "here.log"));
}

TEST_F(Conventions, TheGameKeepsDataAndCacheApartAndMovesAFormerFolder) {
  // A player of an earlier version: preferences and a cache in ~/.local/share/Tallino/Tallino.
  fs::path home = folder / "home";
  fs::path former = home / ".local/share/Tallino/Tallino";
  fs::create_directories(former);
  std::ofstream(former / "marker.txt") << "kept";
  std::ofstream(former / "config-cache.json") << "{}";
  // A window on SDL's dummy video driver: the folders of a player's run, without a display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ProgramResult result =
      RunProgram(GAME, {"--frames", "20", "--config", FIXTURES + "/small-config.json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  fs::path data = home / ".local/share/tallino";
  EXPECT_TRUE(fs::exists(data / "marker.txt"));
  EXPECT_TRUE(fs::exists(data / "prefs.db"));
  EXPECT_FALSE(fs::exists(data / "config-cache.json"));
  EXPECT_FALSE(fs::exists(home / ".local/share/Tallino"));
  EXPECT_TRUE(fs::exists(home / ".cache/tallino/config-cache.json"));

  ProgramResult paths = RunProgram(GAME, {"--paths"});
  EXPECT_NE(paths.out.find("data " + data.string() + "\n"), std::string::npos) << paths.out;
  EXPECT_NE(paths.out.find("cache " + (home / ".cache/tallino").string() + "\n"), std::string::npos)
      << paths.out;
  // --data-dir keeps everything in one folder, as before.
  paths = RunProgram(GAME, {"--paths", "--data-dir", "/tmp/one"});
  EXPECT_NE(paths.out.find("data /tmp/one\ncache /tmp/one\n"), std::string::npos) << paths.out;
}

}  // namespace
