/*
 * Turns the back key, and typed letters once the timer has run out, into presses of the result
 * card's own buttons, so a key does exactly what its button does. During a round the back key goes
 * to BackToMainScript instead, and whether the exit dialog is active decides between closing it
 * and asking.
 */
#include "app/screens/game_keys.h"

#include "core/back_to_main_script.h"
#include "core/game_ui_manager.h"
#include "core/timer.h"
#include "engine/core/lookup.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "shell/back_key.h"

namespace {

// A name that is not found, or has no Button, is ignored, so S and T do nothing on cards without
// those buttons.
void Press(const char* name) {
  if (engine::GameObject* object = engine::Find(name)) {
    if (auto* button = object->GetComponent<engine::ui::Button>()) button->Press();
  }
}

}  // namespace

void GameKeys::Update() {
  const engine::Input* input = engine::Input::Current();
  GameUIManager* screen = game.Get();
  if (input == nullptr || screen == nullptr) return;
  ::Timer* timer = screen->Timer.Get();
  bool ended = timer != nullptr && timer->timeout;
  // On the daily card, S shares and T opens the statistics, as its buttons do.
  if (ended && !input->GetKeyDown(engine::Key::Escape)) {
    for (char typed : input->TypedText()) {
      if (typed == 's' || typed == 'S') Press("DailyShare");
      if (typed == 't' || typed == 'T') Press("DailyStatistics");
    }
    return;
  }
  if (!BackKeyLayer::ScreenMayTake()) return;
  if (ended) {
    Press("ShowInterstitial");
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
