/*
 * Drives small menu and play screen behaviours through real frames and checks what they leave
 * behind: the solution, object states, scene loads, GUI contents and log lines. The PlayTest
 * fixture deals the games, builds the objects and records loads and log. Where handles join
 * objects, they are set before the first Frame, since components do their starting work there.
 * Much of the state sits in singletons and statics such as GameManager::Instance() and Common, so
 * a test sets the parts it relies on before that frame.
 */
#include <string>
#include <vector>

#include "core/back_button_phone.h"
#include "core/back_to_main_script.h"
#include "core/button_scaler.h"
#include "core/camera_adapter.h"
#include "core/game_ui_manager.h"
#include "core/level_text_script.h"
#include "core/message_box.h"
#include "core/play_starter.h"
#include "core/ripple_effect_manager.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/selector.h"
#include "core/selector_group.h"
#include "core/swipe_manager.h"
#include "core/text_waiter_timer.h"
#include "core/timeout_text.h"
#include "core/vibrate_ui.h"
#include "engine/platform/screen.h"
#include "engine/ui/camera.h"
#include "engine/ui/scripted_gui.h"
#include "multiplayer/multiplayer_manager.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vec2;

// The distance is signed and measured from the point where the drag has begun, not from the press.
// With resets true the solution must end up empty.
struct SwipeCase {
  float distance;
  bool resets;
};

class SwipeTest : public PlayTest, public testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeTest, ASwipeBeyondTwentyUnitsStartsTheGameOverAndTheLineSnapsBack) {
  const SwipeCase& c = GetParam();
  Session(0, TYPE_OF_GAME::TRAIN, {{3, -1, 4, -3, 2, -9, 11}});
  PlayScreen screen = BuildPlayScreen();
  GameObject& line = screen.solution->gameObject();
  auto& swipe = line.AddComponent<SwipeManager>();
  swipe.game = Handle<GameUIManager>(screen.manager);
  Frame();
  // One token has to be in the solution, or the 15 unit case would find it empty without any
  // reset.
  Tap(screen, "3");
  auto* rect = line.GetComponent<engine::ui::RectTransform>();
  Vec2 rest = rect->layout.anchoredPosition;
  // The drag begins once the pointer moved 10 pixels; the swipe counts from there.
  Vec2 start = At({0, 100});
  PointerDown(start);
  // The threshold move goes the same way as the swipe. For -25 the pointer stands at -10 from the
  // press, then at -15, -20, -25, -30 and -35.
  start += Vec2{c.distance > 0 ? 10.0f : -10.0f, 0};
  PointerMove(start);
  int steps = 5;
  for (int i = 1; i <= steps; ++i) PointerMove(start + Vec2{c.distance * i / steps, 0});
  // Checked while the pointer is still down: a long swipe resets during the drag, not on release.
  EXPECT_EQ(GameManager::Instance().solution->empty(), c.resets);
  PointerUp(start + Vec2{c.distance, 0});
  Frame();
  EXPECT_EQ(rect->layout.anchoredPosition, rest);
  // Checked again after the release, so that a short swipe proves to keep its token through the
  // snap back too.
  EXPECT_EQ(GameManager::Instance().solution->empty(), c.resets);
}

// 15 stays below the limit of 20, while 25 goes beyond it to either side, so the direction must
// not matter.
INSTANTIATE_TEST_SUITE_P(Distances, SwipeTest,
                         testing::Values(SwipeCase{15, false}, SwipeCase{25, true},
                                         SwipeCase{-25, true}));

// The group knows its members through the handles in buttons, which are filled before the first
// Frame. Two members are switched on beforehand, and selecting the third must leave both of them
// off.
TEST_F(PlayTest, SelectingOneSelectorOfAGroupDeselectsTheOthers) {
  std::vector<Selector*> selectors;
  auto& group = Rect("Group", {0, 0}, {10, 10}).AddComponent<SelectorGroup>();
  for (int i = 0; i < 3; ++i) {
    GameObject& object = Rect("Selector" + std::to_string(i), {0, 0}, {10, 10});
    selectors.push_back(&object.AddComponent<Selector>());
    group.buttons.push_back(object.GetHandle());
  }
  selectors[0]->SetIsSelected(true);
  selectors[2]->SetIsSelected(true);
  Frame();
  int raised = 0;
  auto counting = selectors[1]->OnSelected.Subscribe([&](Selector&) { ++raised; });
  selectors[1]->SetSelection();
  EXPECT_FALSE(selectors[0]->isSelected());
  EXPECT_TRUE(selectors[1]->isSelected());
  EXPECT_FALSE(selectors[2]->isSelected());
  // Selecting the one already selected raises OnSelected again, hence 2 and not 1. Subscribers
  // must cope with repeats.
  selectors[1]->SetSelection();
  EXPECT_EQ(raised, 2);
}

TEST_F(PlayTest, TheDialogIsCentredAndAClickAnswersOnce) {
  // The size is set before the box is added, because windowRect is read without a Frame in
  // between. Odd sizes show the rounding: (1081 - 200) / 2 = 440.5 and (1921 - 140) / 2 = 890.5
  // come out as 440 and 890.
  engine::Screen::SetSize(1081, 1921);
  auto& box = Rect("Dialog", {0, 0}, {10, 10}).AddComponent<MessageBox>();
  EXPECT_EQ(box.windowRect, (engine::ui::GuiRect{440, 890, 200, 140}));
  box.Title = "Exit";
  box.Message = "Leave?";
  box.Button1Text = "Yes";
  box.Button2Text = "No";
  int first = 0, second = 0;
  auto a = box.OnButton1Click.Subscribe([&](MessageBox&) { ++first; });
  auto b = box.OnButton2Click.Subscribe([&](MessageBox&) { ++second; });
  engine::ui::ScriptedGui gui;
  engine::ui::ImmediateGuiScope scope(gui);
  // The Frame has to run between BeginFrame and EndFrame, since the box puts its controls into the
  // GUI that is current during the frame.
  auto pass = [&] {
    gui.BeginFrame(nullptr, {1081, 1921});
    Frame();
    gui.EndFrame();
  };
  pass();
  EXPECT_FALSE(gui.Shows("Exit"));
  box.OpenYesNo();
  pass();
  ASSERT_TRUE(gui.Shows("Leave?"));
  ASSERT_TRUE(gui.Press("No"));
  // Two passes follow a single press: the counts below would show a click that was answered in
  // both.
  pass();
  pass();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Answering also closes the box, so it needs another OpenYesNo to show again.
  EXPECT_FALSE(box.showTwoButtons);
  EXPECT_FALSE(gui.Shows("Leave?"));
}

// The size is the height divided by 200, capped at 2.56: 400 gives 2.0 and 256 gives 1.28. The cap
// is met exactly at 512, and 1080, which would give 5.4, stays at 2.56.
TEST(CameraFit, FollowsTheScreenHeightUpTo2Point56) {
  struct Case {
    int height;
    float size;
  };
  for (Case c : {Case{1080, 2.56f}, Case{512, 2.56f}, Case{400, 2.0f}, Case{256, 1.28f}}) {
    EXPECT_FLOAT_EQ(CameraAdapter::FittedSize(c.height), c.size) << c.height;
  }
}

TEST_F(PlayTest, TheCameraFitsAtStartAndAgainAfterAResize) {
  engine::Screen::SetSize(300, 400);
  GameObject& object = GameObject::Create("Camera");
  auto& camera = object.AddComponent<engine::ui::Camera>();
  object.AddComponent<CameraAdapter>();
  Frame();
  EXPECT_FLOAT_EQ(camera.orthographicSize, 2.0f);
  EXPECT_TRUE(log.Contains("Screen: 300 x 400"));
  EXPECT_TRUE(log.Contains("Size: 5"));
  engine::Screen::SetSize(600, 1080);
  // The adapter gets 40 frames to notice the new size, so the test doesn't ask for a refit on the
  // very next one. The height of 1080 then lands on the cap.
  Frames(40);
  EXPECT_FLOAT_EQ(camera.orthographicSize, 2.56f);
  EXPECT_TRUE(log.Contains("Resizing"));
}

TEST_F(PlayTest, TheJitterReturnsToRestWhenDisabled) {
  GameObject& object = Rect("Shaky", {10, 20}, {50, 50});
  auto& vibrate = object.AddComponent<VibrateUI>();
  Frames(10);
  auto* rect = object.GetComponent<engine::ui::RectTransform>();
  EXPECT_NE(rect->layout.anchoredPosition, (Vec2{10, 20}));
  // No Frame follows, so disabling itself must restore position and scale. Otherwise the object
  // would stay wherever the last jitter left it.
  vibrate.SetEnabled(false);
  EXPECT_EQ(rect->layout.anchoredPosition, (Vec2{10, 20}));
  EXPECT_EQ(rect->layout.localScale, (Vec2{1, 1}));
}

// Three unrelated checks share one test: the button's press scale, which changes at once without a
// Frame, the ripple's skip request, and the waiting text's steps.
TEST_F(PlayTest, SmallBehaviours) {
  GameObject& button = Box("Button", {0, 0}, {100, 100});
  auto& scaler = button.AddComponent<ButtonScaler>();
  scaler.MouseDown();
  EXPECT_EQ(button.GetComponent<engine::ui::RectTransform>()->layout.localScale,
            (Vec2{0.8f, 0.8f}));
  scaler.MouseUp();
  EXPECT_EQ(button.GetComponent<engine::ui::RectTransform>()->layout.localScale, (Vec2{1, 1}));

  // The request must be set before the Frame in which the ripple starts, as that is when it hides
  // itself.
  Common::skipRipple = true;
  GameObject& ripple = Rect("Ripple", {0, 0}, {10, 10});
  ripple.AddComponent<RippleEffectManager>();
  GameObject& waiting = Rect("Waiting", {0, 0}, {10, 10});
  auto& waiter = waiting.AddComponent<TextWaiterTimer>();
  auto& waitText = waiting.AddComponent<engine::ui::Text>();
  Frame();
  EXPECT_FALSE(ripple.ActiveSelf());
  EXPECT_TRUE(Common::skipRipple);  // the request stays
  // The first entry is the text after the starting Frame, before any Tick. Four Ticks then add one
  // piece each, which makes the five expected strings.
  std::vector<std::string> shown{waitText.GetText()};
  for (int i = 0; i < 4; ++i) {
    waiter.Tick();
    shown.push_back(waitText.GetText());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0 + ", "0 + 1", "0 + 1 = ", "0 + 1 = 1"}));
}

// winStuff is left unset on purpose. Win logs that and still goes on to show the won object, hide
// the lost one and bring the confetti.
TEST_F(PlayTest, TheWinPictureSaysWhenItHasNoWinStuff) {
  GameObject& object = Rect("Result", {0, 0}, {10, 10});
  auto& result = object.AddComponent<TimeoutText>();
  GameObject& won = Rect("Won", {0, 0}, {10, 10});
  GameObject& lost = Rect("Lost", {0, 0}, {10, 10});
  GameObject& confetti = Rect("Confetti", {0, 0}, {10, 10});
  confetti.SetActive(false);
  result.wonObject = won.GetHandle();
  result.lostObject = lost.GetHandle();
  result.confetti = confetti.GetHandle();
  Frame();
  result.Win();
  EXPECT_TRUE(log.Contains("TimeoutText: Win winStuff is null"));
  EXPECT_TRUE(won.ActiveSelf());
  EXPECT_FALSE(lost.ActiveSelf());
  EXPECT_FALSE(confetti.ActiveSelf());
  // The confetti comes with a delay: it is still off right after Win and has to be on within 70
  // frames.
  Frames(70);
  EXPECT_TRUE(confetti.ActiveSelf());
}

TEST_F(PlayTest, MenusPrepareTheSessionAndOpenTheirScenes) {
  // Level 1 draws on games1, so its three games are what the train session must hold.
  Common::games1 = MakeGameList({{1, -1, 1, -9, 2}, {2, -1, 2, -9, 4}, {3, -1, 3, -9, 6}});
  GameObject& select = Rect("PlayStarter", {0, 0}, {10, 10});
  auto& starter = select.AddComponent<PlayStarter>();
  GameManager::Instance().level = 1;
  Frame();
  starter.StarTrainGame();
  Frame();
  EXPECT_EQ(GameManager::Instance().GameType, TYPE_OF_GAME::TRAIN);
  EXPECT_EQ(GameManager::Instance().Games()->size(), 3u);
  // The session has a list of its own, so using up its games leaves the shared games1 intact.
  EXPECT_NE(GameManager::Instance().Games(), Common::games1);
  EXPECT_FALSE(MultiplayerManager::Instance().Match->opponent);
  EXPECT_EQ(loads, std::vector<std::string>{"Game"});

  GameObject& again = GameObject::Create("PlayStarter");
  auto& second = again.AddComponent<PlayStarter>();
  Frame();
  second.StartMatchGame();
  Frame();
  EXPECT_EQ(loads.back(), "Multiplayer");
  EXPECT_EQ(GameManager::Instance().level, 1);
  EXPECT_EQ(GameManager::Instance().GameType, TYPE_OF_GAME::MATCH);
  // A match starts with no games in the session, although level 1 has a list, while the level
  // itself is kept.
  EXPECT_TRUE(GameManager::Instance().Games()->empty());
}

TEST_F(PlayTest, BackKeysAndDialogs) {
  GameObject& object = GameObject::Create("Back");
  object.AddComponent<BackButtonPhone>();
  auto& back = object.AddComponent<BackToMainScript>();
  GameObject& dialog = GameObject::Create("DialogBox");
  dialog.SetActive(false);
  back.DialogBox = dialog.GetHandle();
  back.showDialog = true;
  engine::Input::SetCurrent(&input);
  Frame();
  // With showDialog on, BackToMain opens the dialog instead of loading, and the list of loads
  // stays empty even a frame later.
  back.BackToMain();
  EXPECT_TRUE(dialog.ActiveSelf());
  Frame();
  EXPECT_TRUE(loads.empty());
  // Escape goes to Main directly, though the dialog is open, and the load happens once.
  Frame([](engine::Input& in) { in.PressKey(engine::Key::Escape); });
  // Input's current pointer is static and must not outlast the fixture's input object.
  engine::Input::SetCurrent(nullptr);
  EXPECT_EQ(loads, std::vector<std::string>{"Main"});
}

TEST_F(PlayTest, TheLevelLabelShowsTheSessionsLevel) {
  GameManager::Instance().level = 2;
  GameObject& object = GameObject::Create("LevelText");
  auto& label = object.AddComponent<LevelTextScript>();
  std::vector<GameObject*> parts;
  // Going through the addresses of the handles keeps parts in the same order as the slots, so
  // parts[2] and parts[3] are the two genius objects. With level 2 these stay on and the others go
  // off.
  for (auto slot : {&label.baby, &label.student, &label.genius, &label.geniusButtons}) {
    parts.push_back(&GameObject::Create("Part"));
    *slot = parts.back()->GetHandle();
  }
  Frame();
  EXPECT_FALSE(parts[0]->ActiveSelf());
  EXPECT_FALSE(parts[1]->ActiveSelf());
  EXPECT_TRUE(parts[2]->ActiveSelf());
  EXPECT_TRUE(parts[3]->ActiveSelf());
}

}  // namespace
}  // namespace play::test
