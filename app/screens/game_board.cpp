/*
 * Builds the parts of the play page that change during a game: the score counters, the typed
 * number, the solution line with its right and wrong animations, and the list of solutions. Each
 * function creates its objects under the page and leaves handles to them in the component that
 * uses them, such as GameUIManager or KeyboardPlay, and keeps no state of its own. Those two are
 * passed in by reference, so they must exist before the parts are built. The animation clips name
 * their targets, which makes a name like "Mark" part of the wiring.
 */
#include <string>

#include "app/screens/fit_text.h"
#include "app/screens/game_parts.h"
#include "core/arrows_script.h"
#include "core/game_ui_manager.h"
#include "core/keyboard_play.h"
#include "core/rules/common.h"
#include "core/score.h"
#include "core/scroll_view_smoothed.h"
#include "core/solution_list_script.h"
#include "core/swipe_manager.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "multiplayer/scores_manager.h"

namespace screens::game {

namespace {

using namespace notebook;

// In page units: the list spans 376 to 524 across and 112 to 628 down. At 36 units a row, fourteen
// rows and a third of the next show at once.
constexpr float LIST_X = 376;
constexpr float LIST_Y = 112;
constexpr float LIST_W = 148;
constexpr float LIST_H = 516;
constexpr float ENTRY_H = 36;

// A score display: the name line over the animated counter.
Score& BuildCounter(GameObject& parent, std::string name, Rect at, float size) {
  GameObject& holder = MakeRect(std::move(name), parent, at.x, at.y, at.width, at.height);
  // The number gets what the 26 units of the name line leave: 64 in a counter 90 high.
  ui::Text& value = MakeLabel("Value", holder, {0, 26, at.width, at.height - 26}, "0", size,
                              engine::FontFace::Display, engine::TextAlign::MiddleLeft);
  ui::Text& who = MakeLabel("Name", holder, {0, 0, at.width, 26}, "", 20, engine::FontFace::Plain,
                            engine::TextAlign::MiddleLeft);
  who.color = INK.WithAlpha(0.65f);
  auto& score = holder.AddComponent<Score>();
  score.scoreText = HandleOf(value);
  score.playerNameText = HandleOf(who);
  return score;
}

}  // namespace

void BuildScores(GameObject& page, bool match) {
  GameObject& panel = MakeRect("ScorePanel", page, 56, 104, 300, match ? 200 : 110);
  auto& card = panel.AddComponent<ui::Image>();
  card.shape = ui::ImageShape::RoundedRect;
  card.cornerRadius = 0.06f;
  card.color = WHITE.WithAlpha(0.6f);
  card.raycastTarget = false;
  auto& scores = panel.AddComponent<ScoresManager>();
  Score& player = BuildCounter(panel, "ScorePlayerGame", {16, 10, 270, 90}, 52);
  scores.ScorePlayerGame = HandleOf(player);
  // Alone, the player's counter ends at 100 in a panel 110 high. In a match the second one runs
  // from 104 to 194, hence the height of 200. Without a match ScoreOpponentGame is left unset, so
  // code using it has to check the handle.
  if (!match) return;
  Score& opponent = BuildCounter(panel, "ScoreOpponentGame", {16, 104, 270, 90}, 40);
  scores.ScoreOpponentGame = HandleOf(opponent);
}

void BuildTypedNumber(GameObject& page, KeyboardPlay& keyboard) {
  GameObject& panel = MakeRect("TypedNumber", page, 56, 462, 300, 56);
  MakeCard(panel, YELLOW, 0.2f, 2, 0.15f);
  ui::Text& number = MakeLabel("Number", panel, {10, 0, 110, 56}, "", 34, engine::FontFace::Display,
                               engine::TextAlign::MiddleCenter);
  MakeText("Take", panel, {120, 0, 170, 56}, "Space or Enter takes it", 17, "game_typed_take",
           engine::FontFace::Plain)
      .gameObject()
      .AddComponent<FitText>()
      .wrap = true;
  keyboard.pendingPanel = panel.GetHandle();
  keyboard.pendingNumber = HandleOf(number);
  // Hidden last, once the children and both handles are in place; KeyboardPlay holds the panel's
  // handle and can switch it on from there.
  panel.SetActive(false);
}

void BuildSolutionLine(GameObject& page, GameUIManager& controller) {
  // The line takes the pointer (for the swipe) through a clear image; its words sit in a child.
  GameObject& line = MakeRect("Solution", page, 56, 330, 300, 90);
  auto& grip = line.AddComponent<ui::Image>();
  grip.color = WHITE.WithAlpha(0);
  ui::Text& text = MakeLabel("Text", line, {0, 0, 300, 90}, "", 42, engine::FontFace::Display,
                             engine::TextAlign::MiddleCenter);
  text.gameObject().AddComponent<FitText>();
  line.AddComponent<SwipeManager>().game = HandleOf(controller);
  controller.Solution = HandleOf(text);

  GameObject& rule = MakeRect("Rule", page, 56, 420, 300, 3);
  auto& ink = rule.AddComponent<ui::Image>();
  ink.color = BLUE;
  ink.raycastTarget = false;
  MakeText("SwipeHint", page, {56, 426, 300, 28}, "swipe the line to start over", 18,
           "game_swipe_hint", engine::FontFace::Plain)
      .color = INK.WithAlpha(0.45f);

  // Same rect and font size as the solution line, so the copy starts exactly over the words it
  // repeats. Its alpha of 0 keeps it unseen until a clip colours it.
  GameObject& effect = MakeRect("SolutionEffect", page, 56, 330, 300, 90);
  ui::Text& copy = effect.AddComponent<ui::Text>();
  copy.fontSize = 42;
  // The copy lies over the line that takes the swipe, so it must let the pointer through.
  copy.raycastTarget = false;
  copy.color = INK.WithAlpha(0);
  effect.AddComponent<FitText>();
  ui::AnimationClip right;
  right.AddScale("", {{0, 1}, {0.15f, 1.25f}, {0.35f, 1}});
  right.AddColor("", {{0, GREEN}, {0.5f, GREEN}, {0.9f, GREEN.WithAlpha(0)}});
  right.AddColor("Mark", {{0, GREEN}, {0.5f, GREEN}, {0.9f, GREEN.WithAlpha(0)}});
  // The offsets are absolute, not relative: {206, -375} is the middle of the effect's rect, 56 +
  // 150 across and 330 + 45 down, with y pointing up here. Moving the rect means changing these
  // numbers in both clips. A right answer rises 45 units, to -330, while the colour fades out.
  right.AddOffset("", {{0, {206, -375}}, {0.9f, {206, -330}}});
  ui::AnimationClip wrong;
  // A shake about 206 that dies down: 12 units left and right, then 10 each way, then 6, and back
  // in the middle at 0.36 s. The colour holds until 0.5 s, so the shake is over before the fade
  // begins.
  wrong.AddOffset("", {{0, {206, -375}},
                       {0.06f, {194, -375}},
                       {0.12f, {218, -375}},
                       {0.18f, {196, -375}},
                       {0.24f, {216, -375}},
                       {0.30f, {200, -375}},
                       {0.36f, {206, -375}}});
  wrong.AddColor("", {{0, RED}, {0.5f, RED}, {0.9f, RED.WithAlpha(0)}});
  wrong.AddColor("Mark", {{0, RED}, {0.5f, RED}, {0.9f, RED.WithAlpha(0)}});
  auto& animator = effect.AddComponent<ui::Animator>();
  animator.AddState("SolutionRight", right);
  animator.AddState("SolutionWrong", wrong);
  controller.SolutionEffect = HandleOf(copy);
  // A tick or a cross beside the copy: right and wrong differ by shape, not colour alone.
  ui::Text& mark = MakeLabel("Mark", effect, {300 - 36, 0, 36, 90}, "", 34, engine::FontFace::Plain,
                             engine::TextAlign::MiddleCenter);
  // Unseen until a clip plays. The "Mark" tracks above find this label by its name, so renaming it
  // would leave it without colour.
  mark.color = INK.WithAlpha(0);
  controller.SolutionMark = HandleOf(mark);
}

void BuildSolutionList(GameObject& page, GameUIManager& controller) {
  GameObject& frame = MakeRect("SolutionFrame", page, LIST_X, LIST_Y, LIST_W, LIST_H);
  MakeCard(frame, WHITE.WithAlpha(0.75f), 0.05f, 2, 0.12f);

  GameObject& view = MakeRect("SolutionList", frame, 0, 0, LIST_W, LIST_H);
  view.AddComponent<ui::RectMask2D>();
  auto& viewGrip = view.AddComponent<ui::Image>();
  // As with the solution line, a clear image gives the view a surface for the pointer, so it can
  // be dragged beside the words too.
  viewGrip.color = WHITE.WithAlpha(0);
  GameObject& content = GameObject::Create("Content", view.GetHandle());
  auto& contentRect = content.AddComponent<ui::RectTransform>();
  // Anchored along the view's top edge and as wide as the view, with the pivot at the top, so the
  // height set below extends downwards from the first row.
  contentRect.SetAnchors({0, 1}, {1, 1})
      .SetPivot({0.5f, 1})
      // A blank row under the last entry: the view, which climbs a little with each game, keeps
      // the newest entry whole.
      .SetSizeDelta({0, (Common::NUMBER_OF_SOLUTION_START + 1) * ENTRY_H});
  auto& holder = content.AddComponent<SolutionListScript>();
  // All rows are made here, empty, and go into Solutions from top to bottom, so an index there is
  // also the row's place on the page.
  for (int i = 0; i < Common::NUMBER_OF_SOLUTION_START; ++i) {
    GameObject& entry =
        MakeRect("Entry" + std::to_string(i), content, 0, i * ENTRY_H, LIST_W, ENTRY_H);
    // The text ends at 8 + 114 = 122, just where the mark's box begins, so a long equation shrinks
    // before it reaches the mark.
    ui::Text& text = MakeLabel("Text", entry, {8, 0, LIST_W - 34, ENTRY_H}, "", 22,
                               engine::FontFace::Display, engine::TextAlign::MiddleLeft);
    MakeLabel("Mark", entry, {LIST_W - 26, 0, 22, ENTRY_H}, "", 18, engine::FontFace::Plain,
              engine::TextAlign::MiddleCenter);
    // Never below 15 units (10 px on a 360 × 640 phone): a long Genius equation takes two lines.
    text.gameObject().AddComponent<FitText>().floorSize = 15;
    GameObject& rule = MakeRect("Rule", entry, 4, ENTRY_H - 1.5f, LIST_W - 8, 1.5f);
    auto& ruleInk = rule.AddComponent<ui::Image>();
    ruleInk.color = BLUE;
    ruleInk.raycastTarget = false;
    // The opponent got here first: the entry is covered by a grey note with a dot.
    GameObject& cover = MakeRect("Cover", entry, 2, 3, LIST_W - 4, ENTRY_H - 6);
    auto& coverFace = cover.AddComponent<ui::Image>();
    coverFace.shape = ui::ImageShape::RoundedRect;
    coverFace.color = Color::Hex(0xCED4DA);
    coverFace.raycastTarget = false;
    MakeLabel("Dot", cover, {0, 0, LIST_W - 4, ENTRY_H - 6}, "•••", 20, engine::FontFace::Plain,
              engine::TextAlign::MiddleCenter)
        .color = INK.WithAlpha(0.5f);
    entry.AddComponent<ArrowsScript>().hidder = cover.GetHandle();
    holder.Solutions.push_back(entry.GetHandle());
  }
  auto& scroll = view.AddComponent<ui::ScrollRect>();
  // The scroll moves the content rect alone; the view around it stays put and its mask cuts off
  // the rows outside.
  scroll.content = HandleOf(contentRect);
  view.AddComponent<ScrollViewSmoothed>();
  controller.SolutionList = HandleOf(holder);
}

}  // namespace screens::game
