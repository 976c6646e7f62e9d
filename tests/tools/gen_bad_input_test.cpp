// tallino-gen under bad input, as a careless or hostile user gives it: every bad command line
// ends with one line of error and exit code 1 (2 for a usage error), and no file changes.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

ProgramResult Gen(const std::vector<std::string>& args) {
  return RunProgram(TALLINO_GEN, args);
}

// A file that cannot be opened reads as an empty string, just like an empty file, so equal text
// alone does not prove that a file exists.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are written out before a program is started on them.
void Put(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// What a folder holds: each entry's kind and, for a regular file, its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // The map sorts by relative path, so two snapshots compare equal whatever order the directory
  // iterator visits the entries in.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    // The status is taken without following links: a link is recorded by the path it holds, and a
    // link swapped for a regular file shows up as a difference even when the bytes read through it
    // are the same.
    fs::file_status status = fs::symlink_status(entry.path());
    if (fs::is_symlink(status)) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      entries[name] = "file " + Slurp(entry.path());
    } else {
      // Directories and FIFOs are recorded by type alone. A FIFO must not reach Slurp: opening one
      // for reading blocks while nobody writes to it.
      entries[name] = "kind " + std::to_string(static_cast<int>(status.type()));
    }
  }
  return entries;
}

// Valid JSON whose only peculiarity is its nesting: Deep(2) gives [[1]].
std::string Deep(std::size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

const char* BOUNDS = R"({
  "Level0_duration": 90, "Level0_numelements": 3, "Level0_min": 1, "Level0_max": 20,
  "Level0_maxresult": 50,
  "Level1_numelements": 4, "Level1_min": 1, "Level1_max": 30, "Level1_maxresult": 100,
  "showAdsEveryNMatch": 3
})";

// `settings` goes in as raw text right after the brace, so it must be a non-empty list of members
// without a trailing comma. Raw text also lets a test write numbers that no C++ type could carry.
std::string WithLevel0(const std::string& settings) {
  return "{" + settings + R"(, "Level1_numelements": 4, "Level1_min": 1, "Level1_max": 30,
      "Level1_maxresult": 100})";
}

class GenBadInput : public testing::Test {
 protected:
  // Each test gets a folder of its own name, emptied of what an earlier run left. Logs go beside
  // `files`, not into it, because the tests compare snapshots of `files` and a log written there
  // would count as a change.
  void SetUp() override {
    root =
        fs::path(testing::TempDir()) /
        ("gen_bad_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    files = root / "files";
    fs::create_directories(files);
    fs::create_directories(root / "logs");
  }
  // A level folder holding one game at level 0, as a good earlier run left it.
  fs::path LevelFolder(const std::string& name) {
    fs::path folder = files / name;
    fs::create_directories(folder);
    // The array and the text file state the same game: -3 stands for times, -2 for minus and -9
    // for equals, so 9,-3,2,-2,5,-9,13 reads 9 * 2 - 5 = 13. It also fits BOUNDS: three numbers
    // from 1 to 20 and a result of at most 50.
    Put(folder / "level0.json", "[\n  [9,-3,2,-2,5,-9,13]\n]");
    Put(folder / "level0.txt", "9 * 2 - 5 = 13\n");
    for (const char* level : {"level1", "level2"}) {
      Put(folder / (std::string(level) + ".json"), "[]");
      Put(folder / (std::string(level) + ".txt"), "");
    }
    return folder;
  }
  fs::path Input(const std::string& name, const std::string& text) {
    Put(files / name, text);
    return files / name;
  }
  std::string Log() const { return (root / "logs" / "gen.log").string(); }
  std::string File(const std::string& name) const { return (files / name).string(); }

  // The table's inputs in `files`, and a file past the size cap beside it.
  void MakeBadInputs() {
    LevelFolder("out");
    fs::path withDirectory = LevelFolder("with_directory");
    // The file has to go first, as a directory cannot be created over it. The other five files
    // stay valid, so the directory is the one obstacle a run into this folder meets.
    fs::remove(withDirectory / "level2.json");
    fs::create_directories(withDirectory / "level2.json");
    // The nesting sits inside a game, as its third element, so a reader meets it only after a
    // normal beginning.
    Put(LevelFolder("deep_game") / "level1.json", "[[1,-1," + Deep(100000) + "]]");
    // Nothing ever writes to this FIFO, so a program that simply opened it to read would hang; the
    // table expects it to be refused by its kind.
    ASSERT_EQ(mkfifo((files / "fifo.json").c_str(), 0600), 0);
    // The four values are passed as text so that a row can hold 1e400, which is beyond the range
    // of a double.
    auto bounds = [](const std::string& numbers, const std::string& min, const std::string& max,
                     const std::string& result) {
      return WithLevel0("\"Level0_numelements\": " + numbers + ", \"Level0_min\": " + min +
                        ", \"Level0_max\": " + max + ", \"Level0_maxresult\": " + result);
    };
    const std::pair<const char*, std::string> inputs[] = {
        {"good.json", BOUNDS},
        {"deep.json", "{\"Level0_min\":" + Deep(100000) + "}"},
        {"deep_unknown.json", "{\"notes\":" + Deep(70) + "}"},
        {"huge.json", "{\"Level0_max\":\"" + std::string(100000, 'x') + "\"}"},
        {"unterminated.json", "{\"k\":\"" + std::string(100000, 'y')},
        {"overflow.json", bounds("3", "1", "1e400", "50")},
        {"int_min.json", bounds("-2147483648", "1", "20", "50")},
        {"one.json", bounds("1", "1", "20", "50")},
        {"fifty_one.json", bounds("51", "1", "20", "50")},
        {"min_above_max.json", bounds("3", "6", "5", "50")},
        {"no_result.json", bounds("3", "1", "20", "0")},
        {"no_game.json", bounds("3", "1", "2", "50")},  // three different numbers from 1..2
    };
    for (const auto& [name, text] : inputs) Put(files / name, text);
    // Sparse: past the size cap without filling the disk.
    Put(root / "big.json", "{}");
    // 64 << 20 is 67108864 bytes, so this file of 67108865 is the smallest one over the limit. It
    // lies outside `files`, which spares each Snapshot from reading it.
    fs::resize_file(root / "big.json", (std::uintmax_t{64} << 20) + 1);
  }
  // A levels run into files/out; options in `extra` take the place of these defaults.
  std::vector<std::string> Levels(const std::string& config,
                                  std::map<std::string, std::string> extra) const {
    // A map keyed by option name makes an override replace its default instead of adding a second
    // copy: with {"--out", good} the command line still holds one --out. Options come out in the
    // order of their names, after the subcommand.
    std::map<std::string, std::string> options{
        {"--config", config}, {"--levels", "0"}, {"--out", File("out")}, {"--log", Log()}};
    for (const auto& [name, value] : extra) options[name] = value;
    std::vector<std::string> args{"levels"};
    for (const auto& [name, value] : options) args.insert(args.end(), {name, value});
    return args;
  }

  fs::path root;
  fs::path files;
};

// One row of the table: the arguments, the exit code they must give and a piece of text that the
// error output must contain.
struct BadRun {
  std::vector<std::string> args;
  int exitCode;
  std::string fragment;
};

}  // namespace

TEST_F(GenBadInput, EveryBadCommandLineFailsInOneLineAndChangesNothing) {
  MakeBadInputs();
  const std::string good = File("good.json");
  const std::string out = File("out");
  auto levels = [&](std::map<std::string, std::string> extra, const std::string& config) {
    return Levels(config, std::move(extra));
  };
  auto config = [&](const std::string& configFile, const std::string& dir,
                    const std::string& target) {
    return std::vector<std::string>{"config", "--config", configFile, "--levels-dir",
                                    dir,      "--out",    target};
  };
  // Rows with exit code 1 fail on what a file holds or what a path leads to; rows with 2 fail on
  // an argument alone. Several sit right at a limit: 1 and 51 around the allowed 2 to 50, and
  // 18446744073709551616, which is 2^64, one more than an unsigned 64-bit seed can hold. The path
  // with /../out/ spells an input file differently, so comparing path strings would not catch it.
  // The seed with a line break must be shown with "?" in its place, or the message would take two
  // lines.
  const BadRun runs[] = {
      {levels({}, File("deep.json")), 1,
       "deep.json: \"Level0_min\" nests arrays and objects deeper than 64"},
      {config(File("deep_unknown.json"), out, File("doc.json")), 1, "\"notes\" nests arrays"},
      {config(good, File("deep_game"), File("doc.json")), 1,
       "level1.json nests arrays and objects deeper than 64"},
      {levels({}, File("int_min.json")), 1, "\"Level0_numelements\" is -2147483648"},
      {levels({}, File("one.json")), 1, "\"Level0_numelements\" is 1, but it must be from 2 to 50"},
      {levels({}, File("fifty_one.json")), 1, "\"Level0_numelements\" is 51"},
      {levels({}, File("min_above_max.json")), 1,
       "\"Level0_max\" is 5, but it must be at least \"Level0_min\""},
      {levels({}, File("no_result.json")), 1, "\"Level0_maxresult\" is 0"},
      {levels({{"--timeout", "0.3"}}, File("no_game.json")), 1, "Level0: no game found in 0.3 s"},
      {levels({}, File("overflow.json")), 1,
       "overflow.json: \"Level0_max\" is not JSON: number overflow"},
      {levels({}, File("huge.json")), 1, "\"Level0_max\" is not a 32-bit integer (\"xxxx"},
      {levels({}, File("unterminated.json")), 1, "unterminated.json: \"k\" is not JSON"},
      {levels({}, File("fifo.json")), 1, "fifo.json: it is a FIFO"},
      {levels({}, "/dev/zero"), 1, "/dev/zero: it is a device"},
      {levels({}, files.string()), 1, "it is a directory"},
      {levels({}, (root / "big.json").string()), 1,
       "big.json: it holds more than the 64 MiB an input may"},
      {levels({{"--out", File("with_directory")}}, good), 1, "level2.json: it is a directory"},
      {levels({{"--out", good}}, good), 1, "is not a directory"},
      {levels({{"--log", good}}, good), 1, "would overwrite the configuration file"},
      {levels({{"--log", out + "/level1.txt"}}, good), 1, "would overwrite the level file"},
      {config(good, out, "/dev/full"), 1, "/dev/full: it is a device"},
      {config(good, out, good), 1, "is the input"},
      {config(good, out, out + "/../out/level2.json"), 1, "is the input"},
      {levels({{"--timeout", "nan"}}, good), 2, "the timeout must be"},
      {levels({{"--timeout", "inf"}}, good), 2, "the timeout must be"},
      {levels({{"--timeout", "0"}}, good), 2, "the timeout must be"},
      {levels({{"--count", "0"}}, good), 2, "the count must be"},
      {levels({{"--count", "100001"}}, good), 2, "the count must be"},
      {levels({{"--timeout", "1e300"}}, good), 2, "the timeout must be"},
      {levels({{"--seed", "-1"}}, good), 2, "the seed must be"},
      {levels({{"--seed", "18446744073709551616"}}, good), 2, "the seed must be"},
      {levels({{"--seed", "1e23"}}, good), 2, "the seed must be"},
      {levels({{"--seed", "1\n2" + std::string(100000, '3')}}, good), 2, "not 1?2333"},
      {levels({{"--levels", "0,0,0"}}, good), 2, "names level 0 twice"},
      {{"equation", "--min", "1", "--max", "9", "--seed", "-1"}, 2, "the seed must be"},
  };
  // Taken after the inputs are made and compared after every row, so the first row reported is the
  // one that changed something.
  const auto before = Snapshot(files);
  for (const BadRun& run : runs) {
    std::string line;
    // Long arguments are shortened in the failure message only; the program still gets them whole.
    for (const std::string& arg : run.args) line += (arg.size() > 60 ? "..." : arg) + " ";
    ProgramResult r = Gen(run.args);
    EXPECT_EQ(r.exitCode, run.exitCode) << line << "\n" << r.err;
    EXPECT_NE(r.err.find(run.fragment), std::string::npos) << line << "\n" << r.err;
    // The first line break must also be the last character. Empty output would pass here, since
    // find gives npos and 0 - 1 wraps to the same value; the fragment check above is what requires
    // some text.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << line << ": not one line:\n" << r.err;
    // Bounds how much of a bad value is echoed: some inputs hold 100000 characters, and the
    // message must cut them.
    EXPECT_LT(r.err.size(), 400u) << line;
    EXPECT_EQ(Snapshot(files), before) << line;
  }
  // The device lies outside the snapshot, so it gets its own check: a run that renamed a finished
  // file over its target would have left a regular file here.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(GenBadInput, ALinkIsFollowedAndItsTargetReplaced) {
  const fs::path levelsDir = LevelFolder("out");
  const std::string good = Input("good.json", BOUNDS).string();
  Put(files / "real.json", "old");
  // The link holds a relative path, which is resolved from the link's own folder, so it leads to
  // files/real.json.
  fs::create_symlink("real.json", files / "link.json");
  ProgramResult r = Gen({"config", "--config", good, "--levels-dir", levelsDir.string(), "--out",
                         (files / "link.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Writing by a rename onto the link's own name would turn it into a regular file and leave
  // real.json at "old"; this check and the next two rule that out.
  EXPECT_TRUE(fs::is_symlink(files / "link.json"));
  auto doc = nlohmann::json::parse(Slurp(files / "real.json"));
  EXPECT_EQ(doc["Level0"], nlohmann::json::parse("[[9,-3,2,-2,5,-9,13]]"));
}

TEST_F(GenBadInput, ConfigLeavesOutGamesThatAreNotTrueEquations) {
  const fs::path levelsDir = LevelFolder("out");
  // Games 1 and 8 are kept. Game 2 has the wrong result, game 3 lacks an operator between 9 and 2,
  // and game 4 has its equals sign last. Game 5 divides by zero, game 6 uses -7, which is no
  // operator, and game 7 has a negative result although 2 - 9 is -7.
  Put(levelsDir / "level1.json",
      "[[9,-3,2,-2,5,-9,13], [9,-3,2,-2,5,-9,14], [9,2,-3,5,-9,13], [9,-3,2,-2,5,13,-9], "
      "[5,-4,0,-9,1], [3,-7,4,-9,7], [2,-2,9,-9,-7], [8,-1,3,-9,11]]");
  ProgramResult r = Gen({"config", "--config", Input("good.json", BOUNDS).string(), "--levels-dir",
                         levelsDir.string(), "--out", (files / "doc.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Games are counted from 1, and only the first one left out is explained.
  EXPECT_NE(r.err.find("level1.json: left out 6 of 8 games that are not true equations (game 2: "
                       "not true: 9 * 2 - 5 is 13, not 14)"),
            std::string::npos)
      << r.err;
  auto doc = nlohmann::json::parse(Slurp(files / "doc.json"));
  // Game 8 adds just two numbers and stays, although Level1_numelements is 4: the filter asks for
  // a true equation, not for the level's size.
  EXPECT_EQ(doc["Level1"], nlohmann::json::parse("[[9,-3,2,-2,5,-9,13],[8,-1,3,-9,11]]"));
}

// Runs into one folder at once: the folder ends holding the six files of one of them.
TEST_F(GenBadInput, ConcurrentRunsIntoOneFolderLeaveOneRunsSet) {
  const std::string config = Input("good.json", BOUNDS).string();
  constexpr int RUNS = 8;
  auto run = [&](int seed, const fs::path& out) {
    // The log is named after both the seed and the folder, as in 3shared0, so no two runs share
    // one, and it stays out of the folder that is compared.
    return Gen({"levels", "--config", config, "--levels", "0,1", "--count", "60", "--seed",
                std::to_string(seed), "--out", out.string(), "--log",
                (root / "logs" / (std::to_string(seed) + out.filename().string())).string()});
  };
  // What each seed writes with a folder to itself is the reference for the shared rounds. This
  // relies on a seed giving the same bytes every time.
  std::vector<std::map<std::string, std::string>> alone;
  for (int seed = 0; seed < RUNS; ++seed) {
    ASSERT_EQ(run(seed, root / ("alone" + std::to_string(seed))).exitCode, 0);
    alone.push_back(Snapshot(root / ("alone" + std::to_string(seed))));
  }
  // If two seeds gave equal files, a mixture of their output could pass for a single run's set.
  std::set<std::map<std::string, std::string>> sets(alone.begin(), alone.end());
  ASSERT_EQ(sets.size(), std::size_t{RUNS}) << "the seeds must give different files";
  // How the processes interleave differs from run to run, so the race is repeated, each time in a
  // new folder.
  for (int round = 0; round < 8; ++round) {
    fs::path shared = root / ("shared" + std::to_string(round));
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int seed = 0; seed < RUNS; ++seed) {
      // `seed` is captured by value because the loop changes it while threads start. The rest is
      // captured by reference and outlives the threads, which are joined within the same round.
      threads.emplace_back([&, seed] {
        if (run(seed, shared).exitCode != 0) ++failures;
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    // The whole folder has to equal one reference: level0.json from seed 2 beside level1.json from
    // seed 5 matches none, and neither does a folder with a leftover temporary file.
    EXPECT_EQ(sets.count(Snapshot(shared)), 1u) << "round " << round << ": files of several runs";
  }
}
