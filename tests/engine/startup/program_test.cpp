/*
 * Runs whole programs through RunProgram and checks which hooks were called, in what order, and
 * which exit code came back. Settings supplies a small program whose hooks write to a journal
 * owned by the test. Without a script the run lasts the given number of frames and the `finished`
 * hook sets the code; with one, the script's outcome does.
 */
#include "engine/startup/program.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/file.h"
#include "engine/platform/preferences.h"
#include "engine/random.h"
#include "engine/script/script_driver.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A program of one scene and one verb of its own, its hooks writing a journal.
ProgramSettings Settings(std::vector<std::string>& journal) {
  // The hooks hold `journal` by reference, so it must outlive the run.
  ProgramSettings settings;
  settings.host.width = 320;
  settings.host.height = 240;
  settings.firstScene = "First";
  settings.prepare = [&journal](const ProgramOptions&, const fs::path& folder) {
    journal.push_back("prepare " + std::string(folder.empty() ? "in memory" : "on disk"));
    // Adds one per run to a value that starts at 0, which lets a test count the runs that shared a
    // store.
    Preferences::Shared().SetInt("runs", Preferences::Shared().GetInt("runs") + 1);
  };
  settings.registerScenes = [&journal](ProgramContext& context) {
    journal.push_back(std::string("scenes, driver ") + (context.driver ? "yes" : "no"));
    context.runtime.Scenes().RegisterScene("First", [](Scene) { GameObject::Create("Hello"); });
    // The driver is null in a run without a script, so verbs can be registered only after this
    // check.
    if (context.driver != nullptr) {
      context.driver->RegisterVerb("note", [&journal](ScriptDriver&, const ScriptCommand& c) {
        journal.push_back("note " + c.args.at(0));
      });
    }
  };
  settings.finished = [&journal](ProgramContext& context) {
    journal.push_back("finished after " + std::to_string(context.runtime.GetTime().frameCount));
    return 7;
  };
  return settings;
}

TEST(Program, ARunWithoutAScriptStepsItsFramesAndEndsWithTheProgramsCode) {
  std::vector<std::string> journal;
  ProgramOptions options;
  options.headless = true;
  options.frames = 5;
  options.seed = 42;
  EXPECT_EQ(RunProgram(options, Settings(journal)), 7);
  EXPECT_EQ(journal, (std::vector<std::string>{"prepare in memory", "scenes, driver no",
                                               "finished after 5"}));
  EXPECT_EQ(Random::Shared().NextU32(), Random(42).NextU32())
      << "seeded before the first frame; the frames drew nothing";
}

TEST(Program, AScriptRunsWithTheProgramsVerbsAndPreferencesKeepInTheDataFolder) {
  fs::path folder = fs::path(testing::TempDir()) / "program_test_data";
  // A store left by an earlier test run would add to the "runs" count.
  fs::remove_all(folder);
  fs::create_directories(folder);
  WriteFileAtomically(folder / "script.txt", "expect-active Hello true\nnote done\n");
  std::vector<std::string> journal;
  ProgramOptions options;
  options.headless = true;
  options.script = folder / "script.txt";
  options.dataDir = folder;
  // The result is 0 and not the 7 of `finished`, whose entry is missing from the journal too: a
  // script run doesn't call that hook.
  EXPECT_EQ(RunProgram(options, Settings(journal)), 0);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"prepare on disk", "scenes, driver yes", "note done"}));
  EXPECT_EQ(RunProgram(options, Settings(journal)), 0);
  EXPECT_EQ(Preferences::Shared().GetInt("runs"), 2) << "the second run read the first's store";

  WriteFileAtomically(folder / "script.txt", "expect-active Nobody true\n");
  // No object is named Nobody, so the expectation fails and the run returns 1.
  EXPECT_EQ(RunProgram(options, Settings(journal)), 1);
  // The shared preferences outlast RunProgram, as the "runs" check relies on; swapping in a memory
  // store keeps later tests off this folder.
  Preferences::SetShared(Preferences::InMemory());
}

}  // namespace
}  // namespace engine
