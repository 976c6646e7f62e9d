#include <string>

#include "app/screens/fit_text.h"
#include "app/screens/game_keys.h"
#include "app/screens/game_parts.h"
#include "app/screens/screens.h"
#include "core/achievement_toast.h"
#include "core/camera_adapter.h"
#include "core/first_game.h"
#include "core/first_game_coach.h"
#include "core/game_ui_manager.h"
#include "core/hint_button.h"
#include "core/keyboard_play.h"
#include "core/level_text_script.h"
#include "core/rules/round_rules.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "multiplayer/common_value_manager.h"
#include "shell/sound_bank.h"

namespace screens {

namespace {

using namespace notebook;

void BuildLevelLabel(GameObject& page) {
  GameObject& holder = MakeRect("LevelText", page, 44, 30, 140, 50);
  auto& script = holder.AddComponent<LevelTextScript>();
  const char* names[] = {"Baby", "Student", "Genius"};
  const char* keys[] = {"level_baby", "level_student", "level_genius"};
  Handle<GameObject>* slots[] = {&script.baby, &script.student, &script.genius};
  for (int i = 0; i < 3; ++i) {
    ui::Text& label = MakeText(names[i], holder, {0, 0, 140, 50}, names[i], 30, keys[i],
                               engine::FontFace::Display, engine::TextAlign::MiddleLeft);
    label.color = RED;
    *slots[i] = label.gameObject().GetHandle();
  }
}

// A light bulb drawn with shapes: the hint of training rounds.
void BuildHint(GameObject& page, GameUIManager& controller) {
  GameObject& button = MakeRoundButton("Hint", page, {456, 24, 64, 64}, "", WHITE);
  GameObject& bulb = MakeRect("Bulb", button, 18, 10, 28, 28);
  auto& glass = bulb.AddComponent<ui::Image>();
  glass.shape = ui::ImageShape::Circle;
  glass.color = YELLOW;
  glass.raycastTarget = false;
  GameObject& base = MakeRect("Base", button, 25, 38, 14, 12);
  auto& metal = base.AddComponent<ui::Image>();
  metal.color = INK.WithAlpha(0.55f);
  metal.raycastTarget = false;
  auto& hint = button.AddComponent<HintButton>();
  hint.game = HandleOf(controller);
  Handle<HintButton> target = HandleOf(hint);
  OnClick(button, [target] {
    if (HintButton* h = target.Get()) h->ShowHint();
  });
}

void BuildSounds(GameObject& object, GameUIManager& controller) {
  auto& source = object.AddComponent<engine::AudioSource>();
  source.SetPlayOnAwake(false);
  controller.audioSource = HandleOf(source);
  controller.SolutionRightAudioClip = SoundBank::Right();
  controller.SolutionWrongAudioClip = SoundBank::Wrong();
  controller.TimeoutAudioClip = SoundBank::Timeout();
}

// The first game's coach: a line of what to do over the tiles, Skip in the corner, and the way
// on where the reset button was once the game is solved.
void BuildCoach(GameObject& page, GameUIManager& controller, GameObject& reset) {
  GameObject& card = MakeRect("CoachCard", page, 28, 522, 340, 112);
  MakeCard(card, WHITE, 0.08f, 3, 0.18f).raycastTarget = false;
  card.GetComponent<ui::RectTransform>()->layout.rotation = -1;
  ui::Text& line = MakeText("CoachLine", card, {14, 8, 312, 96}, "", 24, {},
                            engine::FontFace::Plain, engine::TextAlign::MiddleLeft);
  line.gameObject().AddComponent<FitText>().wrap = true;

  auto& coach = controller.gameObject().AddComponent<FirstGameCoach>();
  coach.game = HandleOf(controller);
  coach.line = HandleOf(line);
  coach.reset = reset.GetHandle();
  coach.order = FirstGame::Game();
  GameObject& skip =
      MakeNoteButton("SkipFirstGame", page, {412, 28, 108, 56}, PINK, 2, "Skip", 26, "first_skip");
  OnClick(skip, [] { FirstGame::Finish(); });
  coach.skip = skip.GetHandle();
  GameObject& onward = MakeNoteButton("FirstGameOnward", page, {150, 868, 240, 76}, MINT, -1.5f,
                                      "Let's play", 32, "first_onward");
  OnClick(onward, [] { FirstGame::Finish(); });
  coach.onward = onward.GetHandle();
}

// An achievement's note mid-round: left of the solution list, under the answer row and the
// number being typed and above the tiles (in the first game, whose coach takes that gap, under
// the score). It comes in from the page's left edge, crossing nothing.
void BuildAchievementSpot(GameObject& page, bool coached) {
  auto& spot =
      GameObject::Create("AchievementSpot", page.GetHandle()).AddComponent<AchievementToastSpot>();
  const float y = coached ? 272 : 585;
  spot.shownCentre = {198, y};
  spot.hiddenCentre = {-180, y};
}

void BuildCamera() {
  GameObject& camera = GameObject::Create("Main Camera");
  camera.AddComponent<engine::ui::Camera>();
  camera.AddComponent<CameraAdapter>();
}

}  // namespace

void BuildGame(engine::Scene) {
  const RoundRules& rules = RoundRules::Current();
  BuildCamera();
  GameObject::Create("CommonValueManager").AddComponent<CommonValueManager>();
  GameObject& page = MakeScreen();

  GameObject& object = GameObject::Create("GameUIManager");
  auto& controller = object.AddComponent<GameUIManager>();
  BuildSounds(object, controller);

  BuildLevelLabel(page);
  game::BuildTimer(page, controller);
  game::BuildScores(page, rules.opponentPanel);
  game::BuildSolutionLine(page, controller);
  game::BuildSolutionList(page, controller);
  game::BuildTiles(page, controller);
  GameObject& reset = MakeRoundButton("ReloadGameFromUI", page, {238, 878, 64, 64}, "↻", WHITE, 36);
  OnClick(reset, HandleOf(controller), &GameUIManager::ReloadGameFromUI);
  if (rules.hintsAllowed) BuildHint(page, controller);
  auto& keyboard = object.AddComponent<KeyboardPlay>();
  keyboard.game = HandleOf(controller);
  game::BuildTypedNumber(page, keyboard);
  BuildAchievementSpot(page, rules.coached);

  // The coach has the last word and the back key in the first game: no card, no question.
  if (rules.coached) {
    BuildCoach(page, controller, reset);
    return;
  }
  game::BuildResult(page, controller);
  game::BuildExitDialog(page, controller);
  object.AddComponent<GameKeys>().game = HandleOf(controller);
}

}  // namespace screens
