/*
 * Carries the name from the preferences to the field at start and back on submit; a submit when
 * the field was never found or no longer exists stores nothing.
 */
#include "shell/input_field_manager.h"

#include "engine/core/game_object.h"
#include "engine/log.h"
#include "shell/player_prefs_manager.h"

void InputFieldManager::Start() {
  auto* field = gameObject().GetComponentInChildren<engine::ui::InputField>();
  inputField = engine::Handle<engine::ui::InputField>(field);
  if (field != nullptr) field->SetText(PlayerPrefsManager::GetName());
}

void InputFieldManager::OnTextSubmitted() {
  engine::ui::InputField* field = inputField.Get();
  if (field == nullptr) return;
  const std::string text = field->text();
  PlayerPrefsManager::SetName(text);
  engine::Log::Info("Testo inserito: " + text);
}
