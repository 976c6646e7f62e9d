// The small navigation behaviours around the menus.
#include <string>

#include "core/back_button_phone.h"
#include "core/back_to_main_script.h"
#include "core/game_end_manager.h"
#include "core/level_text_script.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/timeout_text.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "multiplayer/common_value_manager.h"
#include "multiplayer/multiplayer_manager.h"
#include "shell/back_key.h"
#include "shell/click.h"

namespace {

// A handle with no live object is skipped, so a scene may leave some of these objects unset.
void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* live = object.Get()) live->SetActive(shown);
}

void Open(std::string_view scene) {
  engine::SceneManager::Current().LoadScene(scene);
}

}  // namespace

void LevelTextScript::Start() {
  Refresh();
}

void LevelTextScript::Refresh() {
  int level = GameManager::Instance().level;
  // A level outside 0 to 2 leaves the labels as they are instead of hiding them all.
  if (level < 0 || level > 2) return;
  // Each label and its buttons object get the same test, so they change together: level 1 shows
  // the student pair and hides the other two.
  Show(baby, level == 0);
  Show(babyButtons, level == 0);
  Show(student, level == 1);
  Show(studentButtons, level == 1);
  Show(genius, level == 2);
  Show(geniusButtons, level == 2);
}

void BackToMainScript::BackToSelect(bool skipRipple) {
  // The shared flag is only ever raised here; passing false does not clear a value set earlier.
  if (skipRipple) Common::skipRipple = true;
  PlayClick();
  Open(Common::SCENE_SELECT);
}

void BackToMainScript::BackToSelectAfterAds(bool skipRipple) {
  if (skipRipple) Common::skipRipple = true;
  PlayClick();
}

void BackToMainScript::BackToMain() {
  PlayClick();
  // With showDialog set, the button only opens the dialog and the scene stays.
  if (showDialog) {
    Show(DialogBox, true);
  } else {
    Open(Common::SCENE_MAIN);
  }
}

void BackToMainScript::ShowDialog() {
  PlayClick();
  Show(DialogBox, true);
}

void BackToMainScript::HideDialog() {
  PlayClick();
  Show(DialogBox, false);
}

void BackButtonPhone::Update() {
  // Asked on each frame; the click and the scene change happen only when the layer grants the back
  // key to this screen.
  if (!BackKeyLayer::ScreenMayTake()) return;
  PlayClick();
  Open(Common::SCENE_MAIN);
}

void GameEndManager::Start() {
  CommonValueManager* holder = CommonValueManager::Instance();
  if (engine::ui::Text* text = playerScore.Get()) {
    // Without a CommonValueManager the scores read 0, so the screen still fills in.
    text->SetText(std::to_string(holder != nullptr ? holder->playerScore : 0));
  }
  if (engine::ui::Text* text = opponentScore.Get()) {
    text->SetText(std::to_string(holder != nullptr ? holder->opponentScore : 0));
  }
  if (engine::ui::Text* text = opponentName.Get()) {
    text->SetText(MultiplayerManager::Instance().OpponentName());
  }
  TimeoutText* picture = timeoutText.Get();
  if (picture == nullptr) return;
  // Timeout comes first and Win or Lose follows on the same picture. With neither flag set, as
  // when there is no holder, Timeout is the only call.
  picture->Timeout();
  if (holder != nullptr && holder->playerIsWinner) picture->Win();
  if (holder != nullptr && holder->opponentIsWinner) picture->Lost();
}
