/*
 * Checks an immediate-mode dialog: what it shows, where, and how a scripted press or the pointer
 * picks an answer. DialogBox is called anew in each pass between BeginFrame and EndFrame, and its
 * return value is the choice made in that pass. ScriptedGui keeps what was shown, so a test can
 * look it up and press a button by its label. Later tests run the same dialog from a behaviour's
 * OnGUI within a Runtime, and check that interface scopes nest.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/frame_host.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/input.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/scripted_gui.h"

namespace engine::ui {
namespace {

// One pass of a 200 × 140 dialog at (170, 410) on a 540 × 960 screen.
class DialogTest : public testing::Test {
 protected:
  // The default null input means a pass without a pointer, so only a scripted press can answer it.
  DialogChoice Pass(const Input* input = nullptr) {
    gui.BeginFrame(input, {540, 960});
    DialogChoice choice = DialogBox(gui, 0, rect, "Exit", "Leave the match?", "Yes", "No");
    gui.EndFrame();
    return choice;
  }

  ScriptedGui gui;
  GuiRect rect{170, 410, 200, 140};
};

TEST_F(DialogTest, ShowsTitleMessageAndButtonsInTheirPlaces) {
  EXPECT_EQ(Pass(), DialogChoice::None);
  // Entries come in drawing order, title, message, then buttons, and in screen coordinates: the
  // first button is at (170 + 5, 410 + 60), with a margin of 5 on both sides leaving 190 of the
  // 200 width.
  const auto& shown = gui.Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "Exit");
  EXPECT_EQ(shown[1].screenRect, (GuiRect{175, 430, 200, 20}));
  EXPECT_EQ(shown[2].text, "Yes");
  EXPECT_EQ(shown[2].screenRect, (GuiRect{175, 470, 190, 20}));
  EXPECT_EQ(shown[3].screenRect, (GuiRect{175, 510, 190, 20}));
  EXPECT_TRUE(gui.Shows("Leave the match?"));
  EXPECT_GT(gui.Drawing().Size(), 0u);
}

// Press finds its button among those already shown, so it fails before the first pass and for an
// unknown label. A press that succeeds is used up by the next pass, and the one after gives None
// again.
TEST_F(DialogTest, APressAnswersTheNextPassOnce) {
  EXPECT_FALSE(gui.Press("No")) << "nothing shown yet";
  Pass();
  EXPECT_FALSE(gui.Press("Maybe"));
  EXPECT_TRUE(gui.Press("No"));
  EXPECT_EQ(Pass(), DialogChoice::Second);
  EXPECT_EQ(Pass(), DialogChoice::None);
  EXPECT_TRUE(gui.Press("Yes"));
  EXPECT_EQ(Pass(), DialogChoice::First);
}

TEST_F(DialogTest, ThePointerClicksAButtonOnRelease) {
  Pass();
  Input input;
  input.BeginFrame();
  // "Yes" spans y 470..490 from the top: 480 from the top is 480 from the bottom too.
  input.MovePointer({200, 960 - 480});
  input.PressPointer();
  // Pressing alone gives no answer; the choice comes in the pass that sees the release.
  EXPECT_EQ(Pass(&input), DialogChoice::None);
  input.BeginFrame();
  input.ReleasePointer();
  EXPECT_EQ(Pass(&input), DialogChoice::First);
  input.BeginFrame();
  input.MovePointer({10, 10});
  input.PressPointer();
  input.ReleasePointer();
  EXPECT_EQ(Pass(&input), DialogChoice::None);
}

// A pointer position names a pixel, rows from the bottom: "Yes" covers rows 470..489 from the
// top, which are rows 489..470 from the bottom.
TEST_F(DialogTest, ThePointerHitsAButtonOnItsEdgeRowsOnly) {
  struct Case {
    float row;  // from the bottom
    DialogChoice expected;
  };
  const Case cases[] = {{470, DialogChoice::First},
                        {489, DialogChoice::First},
                        {469, DialogChoice::None},
                        {490, DialogChoice::None}};
  Pass();
  for (const Case& c : cases) {
    // A new Input for each row keeps the button state of one case out of the next. Press and
    // release fall in the same frame here, which still counts as a click.
    Input input;
    input.BeginFrame();
    input.MovePointer({200, c.row});
    input.PressPointer();
    input.ReleasePointer();
    EXPECT_EQ(Pass(&input), c.expected) << "row " << c.row;
  }
}

// Opens and closes the scripted interface around the frame's OnGUI calls, as a backend does.
class GuiHost : public FrameHost {
 public:
  // No input is passed on, so in this host the dialog can be answered only through Press.
  void BeginGUI(Runtime&) override { gui.BeginFrame(nullptr, {540, 960}); }
  void EndGUI(Runtime&) override { gui.EndFrame(); }
  ScriptedGui gui;
};

// Shows the dialog from OnGUI while `showing`, hiding it on a choice.
class Asker : public Behaviour {
 public:
  bool showing = true;
  DialogChoice answer = DialogChoice::None;

 protected:
  void OnGUI() override {
    ImmediateGui* gui = ImmediateGui::Current();
    if (!showing || gui == nullptr) return;
    DialogChoice choice = DialogBox(*gui, 0, rect_, "Exit", "Sure?", "Yes", "No");
    if (choice == DialogChoice::None) return;
    // The dialog has already been drawn in the pass that returns the choice, so it disappears from
    // the next one.
    showing = false;
    answer = choice;
  }

 private:
  GuiRect rect_{170, 410, 200, 140};
};

TEST(DialogInTheLoop, IsDrawnAtOnGuiAndAnswersAScriptedPress) {
  Runtime runtime(std::make_unique<ManualClock>());
  GuiHost host;
  runtime.SetFrameHost(&host);
  // Makes `host.gui` the current interface; without it Asker would find none and return before
  // drawing the dialog.
  ImmediateGuiScope scope(host.gui);
  Asker& asker = GameObject::Create("Asker").AddComponent<Asker>();
  runtime.Step();
  runtime.Step();
  ASSERT_TRUE(host.gui.Shows("Sure?"));
  ASSERT_TRUE(host.gui.Press("No"));
  runtime.Step();
  EXPECT_EQ(asker.answer, DialogChoice::Second);
  // One more frame is needed, since the frame that took the answer still showed the dialog.
  runtime.Step();
  EXPECT_FALSE(host.gui.Shows("Sure?"));
}

TEST(ImmediateGuiScope, RestoresThePreviousInterface) {
  ScriptedGui outer, inner;
  ImmediateGuiScope a(outer);
  {
    ImmediateGuiScope b(inner);
    EXPECT_EQ(ImmediateGui::Current(), &inner);
  }
  // Leaving the inner block must bring back `outer`, not null, so each scope has to remember the
  // interface it replaced.
  EXPECT_EQ(ImmediateGui::Current(), &outer);
}

}  // namespace
}  // namespace engine::ui
