#include <string>

#include "app/screens/fit_text.h"
#include "app/screens/game_keys.h"
#include "app/screens/game_parts.h"
#include "app/screens/screens.h"
#include "core/camera_adapter.h"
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

  game::BuildResult(page, controller);
  game::BuildExitDialog(page, controller);
  object.AddComponent<GameKeys>().game = HandleOf(controller);
}

}  // namespace screens
