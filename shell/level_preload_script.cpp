/*
 * Matches the level switches to the game's current level and turns an unclaimed back key into a
 * quit request.
 */
#include "shell/level_preload_script.h"

#include "core/rules/game_manager.h"
#include "engine/platform/application.h"
#include "engine/ui/toggle.h"
#include "shell/back_key.h"

void LevelPreloadScript::Start() {
  const engine::Handle<engine::GameObject>* levels[] = {&Level0, &Level1, &Level2};
  const int level = GameManager::Instance().level;
  // Guards the array index: level 1 picks Level1, while -1 or 3 leaves the switches as they were
  // designed.
  if (level < 0 || level > 2) return;
  engine::GameObject* object = levels[level]->Get();
  if (object == nullptr) return;
  if (auto* toggle = object->GetComponentInChildren<engine::ui::Toggle>()) toggle->SetIsOn(true);
}

void LevelPreloadScript::Update() {
  if (!BackKeyLayer::ScreenMayTake()) return;
  if (engine::GameObject* dialog = QuitDialog.Get()) {
    dialog->SetActive(true);
  } else {
    engine::Application::Quit();
  }
}
