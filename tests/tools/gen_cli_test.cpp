// tallino-gen as a user runs it: exit codes, what it prints, the files it writes.

#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

// An empty `dir` keeps the test's own working directory; a test passes one when it gives the
// program relative paths.
ProgramResult Gen(const std::vector<std::string>& args, const std::string& dir = "") {
  return RunProgram(TALLINO_GEN, args, dir);
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GenCli : public testing::Test {
 protected:
  // The folder is named after the test and emptied first, so a file found in it later was written
  // by this run.
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("gen_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  }

  fs::path dir;
};

// Level 1 brings a game of its own and level 2 has no keys at all. The tests rely on both: the
// game must be carried over, and the gap must be filled or reported.
const char* BOUNDS = R"({
  "Level0_duration": 90, "Level0_numelements": 3, "Level0_min": 1, "Level0_max": 20,
  "Level0_maxresult": 50,
  "Level1_numelements": 4, "Level1_min": 1, "Level1_max": 30, "Level1_maxresult": 100,
  "showAdsEveryNMatch": 3,
  "Level1": [[9,-3,2,-2,5,-9,13]]
})";

}  // namespace

TEST(GenCliEval, PrintsTheWholeValueOrTheErrorValue) {
  // 7 / 2 * 4 gives 14 because the 3.5 in the middle is kept; only the final value has to be
  // whole. 7 / 2 ends at 3.5 and so prints -999, still with exit code 0.
  const std::pair<const char*, const char*> cases[] = {
      {"7 / 2 * 4", "14\n"}, {"7 / 2", "-999\n"}, {"3 + 4 * 2", "11\n"}, {"2 - 9", "-7\n"}};
  for (auto [text, printed] : cases) {
    ProgramResult r = Gen({"eval", text});
    EXPECT_EQ(r.exitCode, 0) << text;
    EXPECT_EQ(r.out, printed) << text;
  }
  ProgramResult zero = Gen({"eval", "5 / 0"});
  EXPECT_EQ(zero.exitCode, 0);
  // The whole output must match and "." does not match a line break, so the message takes exactly
  // one line, followed by the error value.
  EXPECT_TRUE(std::regex_match(zero.out, std::regex("Error evaluating expression: .+\n-999\n")))
      << zero.out;
  ProgramResult syntax = Gen({"eval", "3 + * 4"});
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(syntax.out.rfind("Error evaluating expression: ", 0), 0u) << syntax.out;

  // Unlike a text that fails to evaluate, an empty one counts as an error of the command: exit
  // code 1 and a message on the error stream.
  ProgramResult empty = Gen({"eval", ""});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_NE(empty.err.find("empty"), std::string::npos) << empty.err;
}

// The evaluator module (muparser and its OpenMP runtime) is loaded by what evaluates a text, not
// by the generation of levels, whose start it would slow; the dynamic loader tells which files
// a run opens.
TEST_F(GenCli, OnlyATextToEvaluateLoadsTheEvaluator) {
  fs::path config = Write("bounds.json", BOUNDS);
  auto loaded = [&](const std::vector<std::string>& args) {
    ChildProcess::Options options;
    // The loader writes this trace to the error stream, so that stream is merged into the output
    // that is searched below.
    options.env["LD_DEBUG"] = "files";
    options.errorToOutput = true;
    ChildProcess gen(TALLINO_GEN, args, options);
    EXPECT_EQ(gen.Wait(), 0) << gen.Out();
    return gen.Out().find("libtallino_evaluator") != std::string::npos;
  };
  EXPECT_FALSE(
      loaded({"levels", "--config", config.string(), "--levels", "0", "--count", "20", "--seed",
              "1", "--out", (dir / "out").string(), "--log", (dir / "gen.log").string()}));
  EXPECT_FALSE(loaded({"--version"}));
  // Shows that the trace does name the library when it is loaded; without this, the two negative
  // checks would also pass with a wrong name or an empty trace.
  EXPECT_TRUE(loaded({"eval", "3 + 4 * 2"}));
}

TEST(GenCliEquation, SeededEquationsAndErrors) {
  ProgramResult a = Gen({"equation", "--min", "1", "--max", "10", "--seed", "4"});
  ProgramResult b = Gen({"equation", "--min", "1", "--max", "10", "--seed", "4"});
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(a.out, b.out);
  // Four numbers, three operators and a result, none of them with a sign, so a negative value
  // anywhere fails the match.
  EXPECT_TRUE(
      std::regex_match(a.out, std::regex(R"(\d+ [-+*/] \d+ [-+*/] \d+ [-+*/] \d+ = \d+\n)")))
      << a.out;

  ProgramResult negative = Gen({"equation", "--min", "0", "--max", "-1"});
  EXPECT_EQ(negative.exitCode, 1);
  EXPECT_NE(negative.err.find("max deve essere >= 0"), std::string::npos) << negative.err;
  // With no tries allowed the search fails for certain, which tests its message without depending
  // on chance.
  ProgramResult noTries = Gen({"equation", "--min", "0", "--max", "5", "--tries", "0"});
  EXPECT_EQ(noTries.exitCode, 1);
  EXPECT_NE(noTries.err.find("Impossibile generare un'equazione valida con i vincoli dati."),
            std::string::npos);
}

TEST(GenCliUsage, HelpEverywhereAndBadUsageExitsTwo) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                        {"levels", "--help"},
                                        {"config", "--help"},
                                        {"equation", "--help"},
                                        {"eval", "--help"}}) {
    ProgramResult r = Gen(args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
  }
  // In turn: no subcommand, an unknown one, a count that is no number, a level past the last one,
  // 2, and an equation without its --max.
  for (std::vector<std::string> args : {std::vector<std::string>{},
                                        {"nonsense"},
                                        {"levels", "--count", "x"},
                                        {"levels", "--levels", "3"},
                                        {"equation", "--min", "1"}}) {
    ProgramResult r = Gen(args);
    // back() on an empty vector is undefined, and the first case has no arguments.
    EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args.back());
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(GenCli, SeededLevelsAreReproducibleByteForByte) {
  fs::path config = Write("bounds.json", BOUNDS);
  // `out` is relative and lands in `dir` through the working directory, so the two runs differ
  // only in the names of their folder and log.
  auto run = [&](const std::string& out) {
    return Gen({"levels", "--config", config.string(), "--levels", "0", "--count", "200", "--seed",
                "7", "--out", out, "--log", (dir / (out + ".log")).string()},
               dir.string());
  };
  ProgramResult a = run("A");
  ProgramResult b = run("B");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_NE(a.out.find("GenerateGames completato!"), std::string::npos) << a.out;
  for (const char* name :
       {"level0.json", "level0.txt", "level1.json", "level1.txt", "level2.json", "level2.txt"}) {
    ASSERT_TRUE(fs::exists(dir / "A" / name)) << name;
    EXPECT_EQ(Slurp(dir / "A" / name), Slurp(dir / "B" / name)) << name;
  }
  auto level0 = nlohmann::json::parse(Slurp(dir / "A" / "level0.json"));
  ASSERT_EQ(level0.size(), 200u);
  for (const auto& game : level0) {
    // Level0_numelements is 3: three numbers, two operators, the equals sign and the result make 7
    // entries, with the equals sign at index 5 and the result at 6.
    ASSERT_EQ(game.size(), 7u) << game.dump();
    EXPECT_EQ(game[5], -9);
    EXPECT_GE(game[6].get<int>(), 1);
    EXPECT_LE(game[6].get<int>(), 50);
  }
  // Only level 0 was asked for. Level 1 is written with the game from the configuration, and level
  // 2, which has none there, becomes an empty array.
  EXPECT_EQ(Slurp(dir / "A" / "level1.json"), "[\n  [9,-3,2,-2,5,-9,13]\n]")
      << "kept from the configuration";
  EXPECT_EQ(Slurp(dir / "A" / "level2.json"), "[]");
  // Operations are numbered from 0, so the last of 200 is 199.
  EXPECT_NE(Slurp(dir / "A.log").find("Creating operation number 199"), std::string::npos);
}

TEST_F(GenCli, BadConfigurationsNameTheFileAndTheKey) {
  struct Case {
    std::string text;
    std::string key;
  };
  // The empty key of the first case is found in any text, so that case checks only the file name;
  // text that does not parse has no key to blame. The Level1 case must fail even though the run
  // asks for level 0 alone.
  const Case cases[] = {
      {"{ not json", ""},
      {R"({"Level1": {}})", "Level1"},
      {R"({"Level0": [[1, -1, "2"]]})", "Level0"},
      {R"({"Level0_numelements": 3, "Level0_min": -2, "Level0_max": 5})", "Level0_min"},
      {R"({"Level0_numelements": 2000000000, "Level0_min": 1, "Level0_max": 5})",
       "Level0_numelements"},
  };
  int i = 0;
  for (const Case& c : cases) {
    fs::path config = Write("bad" + std::to_string(i++) + ".json", c.text);
    ProgramResult r = Gen({"levels", "--config", config.string(), "--levels", "0", "--out",
                           (dir / "out").string(), "--log", (dir / "log").string()});
    EXPECT_EQ(r.exitCode, 1) << c.text;
    EXPECT_NE(r.err.find(config.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.key), std::string::npos) << r.err;
  }
  ProgramResult missing = Gen({"levels", "--config", (dir / "nope.json").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nope.json"), std::string::npos);
  // The cases above all wrote towards this folder, so this covers them together: a rejected
  // configuration leaves no level file behind.
  EXPECT_FALSE(fs::exists(dir / "out" / "level0.json"));
}

TEST_F(GenCli, ConfigWritesACompleteDocument) {
  fs::path config = Write("bounds.json", BOUNDS);
  // The config command reads the level files from a folder, so a levels run has to fill it first.
  ASSERT_EQ(Gen({"levels", "--config", config.string(), "--levels", "0", "--count", "20", "--seed",
                 "1", "--out", (dir / "lv").string(), "--log", (dir / "log").string()})
                .exitCode,
            0);
  ProgramResult r = Gen({"config", "--config", config.string(), "--levels-dir",
                         (dir / "lv").string(), "--out", (dir / "doc.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Missing keys do not make the run fail: they are named on the error stream while the document
  // is still written with all of its keys, Level2_maxresult included.
  EXPECT_NE(r.err.find("Level2_max"), std::string::npos) << "missing keys are named";
  auto doc = nlohmann::json::parse(Slurp(dir / "doc.json"));
  for (const char* key : {"Level0", "Level1", "Level2", "Level0_duration", "Level2_maxresult",
                          "showAdsEveryNMatch"}) {
    EXPECT_TRUE(doc.contains(key)) << key;
  }
  EXPECT_EQ(doc["Level0"].size(), 20u);
  EXPECT_EQ(doc["Level1"], nlohmann::json::parse("[[9,-3,2,-2,5,-9,13]]"));
  EXPECT_EQ(doc["Level0_max"], 20);

  ProgramResult noDir =
      Gen({"config", "--levels-dir", (dir / "none").string(), "--out", (dir / "d2.json").string()});
  EXPECT_EQ(noDir.exitCode, 1);
  EXPECT_NE(noDir.err.find("level0.json"), std::string::npos) << noDir.err;
}

TEST(GenCliBundled, TheBundledConfigurationHoldsPlayableLevels) {
  auto doc = nlohmann::json::parse(Slurp(TALLINO_BUNDLED_CONFIG));
  // A game of n numbers has n - 1 operators, an equals sign and a result, so 2n tiles remain
  // without the equals sign: 6, 8 and 10 for three, four and five numbers. A level may also hold
  // shorter games than its size.
  const std::size_t tiles[] = {6, 8, 10};
  for (int level = 0; level < 3; ++level) {
    const auto& games = doc["Level" + std::to_string(level)];
    EXPECT_GE(games.size(), 500u) << level;
    for (const auto& game : games) {
      // Shown without its "=": 6, 8 or 10 tiles, up to the level's size.
      std::size_t shown = game.size() - 1;
      EXPECT_TRUE(shown == 6 || shown == 8 || shown == 10) << game.dump();
      EXPECT_LE(shown, tiles[level]);
    }
    EXPECT_GT(doc["Level" + std::to_string(level) + "_duration"].get<int>(), 0);
  }
  EXPECT_EQ(doc["showAdsEveryNMatch"], 3);
}
