/*
 * Checks the script driver against the demo page in this process. Each test runs short scripts
 * through the fixture and looks at the result: passed or not, the failing line and the message,
 * and beside it the page's objects, the clock, the sounds played or the files written. The page
 * and the driver live for a whole test, so later scripts in it go on from the state earlier ones
 * left.
 */
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "demo_fixture.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/backend/sdl/sdl_capture.h"
#include "engine/core/lookup.h"
#include "engine/ui/text.h"
#include "tools/demo/demo_controller.h"

namespace engine::test {
namespace {

int ClickSounds() {
  // The cast to a reference throws when another backend is current, so the count never comes from
  // a real sound device.
  auto& audio = dynamic_cast<NullAudioBackend&>(AudioBackend::Current());
  int count = 0;
  // Each comparison adds 0 or 1; only one-shot plays of the "click" clip count.
  for (const auto& played : audio.History()) count += played.oneShot && played.clip == "click";
  return count;
}

// Three taps reach the button, but the third comes after the sound was switched off, so two clicks
// are heard. The two `type` commands add to the same field, and the quotes keep the space before
// "Lovelace".
TEST_F(DemoScriptTest, TapsToggleTypeAndSubmitWorkTheWidgets) {
  EXPECT_TRUE(Passed(Run(R"(
    expect-text ClickCount "Clicks: 0"
    tap ClickButton
    tap ClickButton/Label        # a tap on the label reaches the button
    expect-text ClickCount "Clicks: 2"
    expect-text ToggleState "Sound: on"
    tap SoundToggle
    expect-text ToggleState "Sound: off"
    tap ClickButton
    tap NameField
    type Ada
    type " Lovelace"
    submit NameField
    expect-text NameField "Ada Lovelace"
    expect-text Submitted "Submitted: Ada Lovelace"
    expect-log "Demo: submitted \"Ada Lovelace\""
  )")));
  // Sound plays on tap only while the toggle is on.
  EXPECT_EQ(ClickSounds(), 2);
}

// The figures fit a scroll range of 900: dragging by 150 moves 150 / 900 = 0.17 down from 1.00,
// and 450 back from 0.00 gives 0.50. The drag by 5000 stops at the end.
TEST_F(DemoScriptTest, DragScrollsTheListWithinItsBounds) {
  EXPECT_TRUE(Passed(Run(R"(
    expect-text ListPosition "Scroll: 1.00"
    drag List 0 150
    expect-text ListPosition "Scroll: 0.83"
    drag List 0 5000
    expect-text ListPosition "Scroll: 0.00"
    drag "List/Content/Row 30" 0 -450
    expect-text ListPosition "Scroll: 0.50"
  )")));
}

// Focus and pause are separate states: the page stays unfocused while it is paused and resumed.
// `expect-gui` takes "shows" as its default and `false` for the opposite, which tells that the
// dialog opens on Escape and closes with its button.
TEST_F(DemoScriptTest, KeysFocusPauseAndTheDialog) {
  EXPECT_TRUE(Passed(Run(R"(
    key q
    expect-text LastKey "Last key: Q"
    focus lost
    expect-text Status "Focus: no   Paused: no"
    pause on
    expect-text Status "Focus: no   Paused: yes"
    pause off
    focus gained
    expect-log "Demo: focus lost"
    expect-log "Demo: resumed"
    expect-gui "Do you like this page?" false
    key Escape
    expect-text LastKey "Last key: Escape"
    expect-gui "Do you like this page?"
    press No
    expect-gui "Do you like this page?" false
    expect-text DialogResult "Dialog: No"
    tap DialogButton
    press Yes
    expect-text DialogResult "Dialog: Yes"
  )")));
}

TEST_F(DemoScriptTest, WaitAndFramesStepTheClockBySixtiethsOfASecond) {
  ASSERT_TRUE(Passed(Run("frames 0")));  // two frames run before the first command
  ASSERT_EQ(driver->FramesStepped(), 2);
  EXPECT_TRUE(Passed(Run("wait 0.5\nframes 3\nwait 0.01\nwait 0")));
  // The two lead-in frames belong to the first Run only. Half a second is 30 frames, 0.01 s is 0.6
  // of a frame and rounds up to 1, and `wait 0` adds none: 36 in all.
  EXPECT_EQ(driver->FramesStepped(), 2 + 30 + 3 + 1);
  EXPECT_EQ(runtime.GetTime().frameCount, 36);
  EXPECT_NEAR(runtime.GetTime().realtimeSinceStartup, 36.0 / 60.0, 1e-9);
}

TEST_F(DemoScriptTest, InactiveObjectsCanBeCheckedButNotTapped) {
  ASSERT_TRUE(Passed(Run("expect-active Page/Star true")));
  Find("Star")->SetActive(false);
  EXPECT_TRUE(Passed(Run("expect-active Star false\nexpect-active Canvas/Page/Star false")));
  // A path names descendants, not only children, whether they are active or not.
  EXPECT_TRUE(Passed(Run("expect-active Canvas/Star false")));
  Find("Page")->SetActive(false);
  EXPECT_TRUE(Passed(Run("expect-active Canvas/Star false")));
  EXPECT_EQ(Run("tap Canvas/Star").message, "test:1: tap: object \"Canvas/Star\" is not active");
  // Page is active again, but Star was switched off on its own above, so the tap below still has
  // to fail.
  Find("Canvas")->FindChild("Page")->SetActive(true);
  ScriptDriver::Result tap = Run("tap Star");
  EXPECT_EQ(tap.message, "test:1: tap: object \"Star\" is not active");
}

// The demo page fits at its designed size and at the players' larger text; at three times the
// size some need more room than a renderer finds by shrinking them, and the check names them.
TEST_F(DemoScriptTest, TextsFitTheirBoxesUntilTheScaleCutsThem) {
  // The text scale is a static setting, so the destructor puts it back to 1 however the test ends.
  struct Restore {
    ~Restore() { ui::Text::SetScale(1); }
  } restore;
  EXPECT_TRUE(Passed(Run("expect-texts-fit")));
  ui::Text::SetScale(1.25f);
  // One frame is stepped before the check so that the page is laid out at the new scale.
  EXPECT_TRUE(Passed(Run("frames 1\nexpect-texts-fit")));
  ui::Text::SetScale(3);
  ScriptDriver::Result cut = Run("frames 1\nexpect-texts-fit");
  EXPECT_FALSE(cut.passed);
  EXPECT_NE(
      cut.message.find("test:2: expect-texts-fit: texts that do not fit their boxes:\n  Canvas/"),
      std::string::npos)
      << cut.message;
  // Text the screen does not show is not checked.
  for (ui::Text* text : FindObjectsOfType<ui::Text>()) text->color.a = 0;
  // The scale is still 3, so the check passes now only because every text is fully transparent.
  EXPECT_TRUE(Passed(Run("expect-texts-fit")));
}

TEST_F(DemoScriptTest, AFailureNamesItsLineAndStopsTheScript) {
  struct Case {
    std::string script;
    int line;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"\n# checks\nexpect-text ClickCount \"Clicks: 9\"\ntap ClickButton", 3,
       "test:3: expect-text: expected \"Clicks: 9\", found \"Clicks: 0\""},
      {"expect-active ClickButton false", 1,
       "test:1: expect-active: expected inactive, found active"},
      {"expect-scene Other", 1, "test:1: expect-scene: expected \"Other\", found \"Demo\""},
      {"expect-log \"never said\"", 1, "test:1: expect-log: expected a log line containing"},
      {"frames 1\njump 3", 2, "test:2: unknown command \"jump\""},
      {"tap Missing", 1, "test:1: tap: no object \"Missing\""},
      {"tap Subtitle", 1, "test:1: tap: nothing there takes a tap"},
      {"expect-text Missing/Child \"x\"", 1, "test:1: expect-text: no object \"Missing/Child\""},
      {"expect-text Star \"x\"", 1, "test:1: expect-text: \"Star\" shows no text"},
      {"frames many", 1, "test:1: frames: expected a whole number from 0 to 10000000"},
      {"wait -1", 1, "test:1: wait: expected seconds from 0"},
      {"key F13", 1, "test:1: key: unknown key \"F13\""},
      {"type hello", 1, "test:1: type: nothing has the keyboard"},
      {"submit ClickButton", 1, "test:1: submit: \"ClickButton\" is not an input field"},
      {"focus away", 1, "test:1: focus: expected gained or lost, found \"away\""},
      {"expect-text ClickCount", 1, "test:1: expect-text: expected 2 arguments, found 1"},
      {"expect-text ClickCount \"open", 1, "test:1: a quoted text is not closed"},
      {"press Yes", 1, "test:1: press: no button \"Yes\" is showing"},
      {"expect-gui Yes", 1, "test:1: expect-gui: expected \"Yes\" to show, found it not showing"},
  };
  // All cases share one page and one driver, so a script that changed the page would disturb those
  // after it; "type hello", for one, relies on no field having the keyboard.
  for (const Case& c : cases) {
    ScriptDriver::Result result = Run(c.script);
    EXPECT_FALSE(result.passed) << c.script;
    EXPECT_EQ(result.line, c.line) << c.script;
    // rfind from position 0 can match only at the start, so this tests that the message begins
    // with the expected text.
    EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
  }
  // The tap after the first case's failed line never ran.
  EXPECT_EQ(FindObjectOfType<demo::DemoController>()->Clicks(), 0);
}

TEST_F(DemoScriptTest, ProgramsAddAndReplaceVerbs) {
  driver->RegisterVerb("expect-clicks", [](ScriptDriver&, const ScriptCommand& command) {
    command.ExpectArgs(1, 1);
    int clicks = FindObjectOfType<demo::DemoController>()->Clicks();
    // The verb throws only the bare reason; the driver puts the script's name, the line and the
    // verb before it, as the last check shows.
    if (clicks != command.IntArg(0, 0, 1000)) {
      throw ScriptError("expected " + command.args[0] + ", found " + std::to_string(clicks));
    }
  });
  int frames = 0;
  // This takes the place of the built-in verb: `frames 100` calls it once, and the counter ends at
  // 1. The counter is captured by reference and must outlive the scripts run here.
  driver->RegisterVerb("frames", [&frames](ScriptDriver&, const ScriptCommand&) { ++frames; });
  EXPECT_TRUE(Passed(Run("tap ClickButton\nexpect-clicks 1\nframes 100")));
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(Run("expect-clicks 2").message, "test:1: expect-clicks: expected 2, found 1");
}

TEST_F(DemoScriptTest, ScreenshotWritesTheFrameAsDrawn) {
  std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "script_shot";
  std::filesystem::path file = folder / "page.png";
  // A picture left by an earlier run must not pass for this one.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(Passed(Run("screenshot " + file.string())));
  Image shot = LoadPng(file);
  ASSERT_EQ(shot.Width(), 540);
  ASSERT_EQ(shot.Height(), 960);
  // Pixels given from the page's top-left; images count rows from the bottom.
  auto at = [&](int x, int y) { return shot.GetPixel(x, 959 - y); };
  // at(10, 10) reads row 959 - 10 = 949 of the image.
  EXPECT_EQ(at(10, 10), (Image::Pixel{0xFB, 0xF8, 0xEF, 255}));   // paper
  EXPECT_EQ(at(24, 10), (Image::Pixel{0xD6, 0xE4, 0xF0, 255}));   // a grid column
  EXPECT_EQ(at(40, 600), (Image::Pixel{0xF2, 0xA7, 0xA7, 255}));  // the margin
  EXPECT_EQ(at(80, 183), (Image::Pixel{0xFF, 0xE6, 0x6D, 255}));  // the yellow post-it

  // page.png is a file by now, so nothing can be written beneath it and the command must fail.
  EXPECT_FALSE(Passed(Run("screenshot " + (folder / "page.png" / "x.png").string())));
}

TEST_F(DemoScriptTest, AScreenshotThatCantBeWrittenWholeFailsAndLeavesNoFile) {
  std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "script_shot_full";
  std::filesystem::remove_all(folder);
  // A directory takes the very name the screenshot asks for.
  std::filesystem::create_directories(folder / "taken.png");
  ScriptDriver::Result onDirectory = Run("screenshot " + (folder / "taken.png").string());
  EXPECT_NE(onDirectory.message.find("it is a directory"), std::string::npos)
      << onDirectory.message;

  // Files of this process can't grow past 1000 bytes for a moment, as on a nearly full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with "File too large" instead, which the driver can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
  // again.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ScriptDriver::Result full = Run("screenshot " + (folder / "page.png").string());
  // Limit and handler are put back before any check, so the test's own output is not held to 1000
  // bytes.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(full.passed);
  EXPECT_NE(full.message.find("File too large"), std::string::npos) << full.message;
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  // The one entry is the directory taken.png; a page.png or a temporary file beside it would make
  // two.
  EXPECT_EQ(entries, 1u) << "a partial file was left behind";
}

TEST_F(DemoScriptTest, AMissingScriptFileFails) {
  // An unreadable file comes back as a failed result with a message, just as a failed command
  // does, so callers need only one check.
  ScriptDriver::Result result = driver->RunFile("/nonexistent/script.txt");
  EXPECT_FALSE(result.passed);
  EXPECT_NE(result.message.find("the script can't be read"), std::string::npos);
}

}  // namespace
}  // namespace engine::test
