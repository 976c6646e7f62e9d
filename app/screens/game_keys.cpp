#include "app/screens/game_keys.h"

#include "core/back_to_main_script.h"
#include "core/game_ui_manager.h"
#include "core/timer.h"
#include "engine/core/lookup.h"
#include "engine/ui/button.h"
#include "shell/back_key.h"

void GameKeys::Update() {
  GameUIManager* screen = game.Get();
  if (screen == nullptr || !BackKeyLayer::ScreenMayTake()) return;
  ::Timer* timer = screen->Timer.Get();
  if (timer != nullptr && timer->timeout) {
    if (engine::GameObject* exit = engine::Find("ShowInterstitial")) {
      if (auto* button = exit->GetComponent<engine::ui::Button>()) button->Press();
    }
    return;
  }
  auto* back = screen->gameObject().GetComponent<BackToMainScript>();
  if (back == nullptr) return;
  engine::GameObject* dialog = screen->DialogBoxExit.Get();
  if (dialog != nullptr && dialog->ActiveSelf()) {
    back->HideDialog();
  } else {
    back->BackToMain();
  }
}
