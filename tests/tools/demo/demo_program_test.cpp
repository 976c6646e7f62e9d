/*
 * Runs the demo as a separate process and judges it from outside, by exit code, output streams and
 * the files it leaves. Each test writes its scripts to its own folder, which is also the program's
 * working directory, so relative paths in arguments and scripts land there.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/file.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// The real demo program, headless, under scripts written to a scratch folder.
class DemoProgram : public testing::Test {
 protected:
  // The folder carries the test's name, so tests don't share files, and is emptied first so that
  // an earlier run's screenshot or saved preferences can't affect the result.
  void SetUp() override {
    folder = fs::path(testing::TempDir()) /
             ("demo_program_" +
              std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }

  ProgramResult RunScript(const std::string& name, const std::string& script,
                          std::vector<std::string> extra = {}) {
    // The script is passed by bare name, which is why messages begin with "fail.txt:3" and not a
    // full path.
    engine::WriteFileAtomically(folder / name, script);
    std::vector<std::string> args = {"--headless", "--script", name};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(TALLINO_ENGINE_DEMO, args, folder.string());
  }

  fs::path folder;
};

TEST_F(DemoProgram, APassingScriptExitsZero) {
  ProgramResult result = RunScript("pass.txt", R"(# every verb of the driver
frames 2
wait 0.25
expect-scene Demo
tap ClickButton
expect-text ClickCount "Clicks: 1"
tap SoundToggle
expect-text ToggleState "Sound: off"
tap NameField
type Grace
submit NameField
expect-text Submitted "Submitted: Grace"
drag List 0 150
expect-text ListPosition "Scroll: 0.83"
key Escape
expect-gui "Do you like this page?" true
press Yes
expect-text DialogResult "Dialog: Yes"
focus lost
focus gained
pause on
pause off
expect-log "Demo: paused"
expect-active Star true
screenshot shots/page.png
)");
  // The 24 commands below are the script's lines without the leading comment. The screenshot's
  // "shots" folder does not exist beforehand, so the program has to create it.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("script passed: 24 commands"), std::string::npos) << result.out;
  EXPECT_TRUE(fs::exists(folder / "shots" / "page.png"));
}

TEST_F(DemoProgram, AFailedExpectPrintsItsLineAndExitsOne) {
  ProgramResult result =
      RunScript("fail.txt", "tap ClickButton\n\nexpect-text ClickCount \"Clicks: 5\"\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("fail.txt:3: expect-text: expected \"Clicks: 5\", found \"Clicks: 1\""),
            std::string::npos)
      << result.err;
}

TEST_F(DemoProgram, OptionsReachTheProgram) {
  // Preferences in --data-dir outlive the process; --lang sets the language shown.
  std::string data = (folder / "data").string();
  std::string script = "expect-text Language \"Language: Italian\"\n";
  ProgramResult first = RunScript("first.txt", script, {"--data-dir", data, "--lang", "it_IT"});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  // The same data folder in a new process: a count of 2 can only come from what the first run
  // saved.
  ProgramResult second =
      RunScript("second.txt", "expect-log \"Demo: run 2\"\n", {"--data-dir", data});
  EXPECT_EQ(second.exitCode, 0) << second.err;

  // A script needs --headless; a script that can't be read fails.
  EXPECT_NE(RunProgram(TALLINO_ENGINE_DEMO, {"--script", "first.txt"}, folder.string()).exitCode,
            0);
  // No test step wrote none.txt, while first.txt above exists, so that run fails for the missing
  // option alone.
  EXPECT_EQ(RunProgram(TALLINO_ENGINE_DEMO, {"--headless", "--script", "none.txt"}, folder.string())
                .exitCode,
            1);
}

}  // namespace
