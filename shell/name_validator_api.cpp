/*
 * Fills the name field from the preferences at start and clears both marks on an edit, skipping a
 * field or mark that isn't there.
 */
#include "shell/name_validator_api.h"

#include "shell/player_prefs_manager.h"

void NameValidatorAPI::Start() {
  auto* field = gameObject().GetComponentInChildren<engine::ui::InputField>();
  nameInputField = engine::Handle<engine::ui::InputField>(field);
  if (field != nullptr) field->SetText(PlayerPrefsManager::GetName());
}

void NameValidatorAPI::OnTextEdit() {
  if (engine::GameObject* mark = chill.Get()) mark->SetActive(false);
  if (engine::GameObject* mark = good.Get()) mark->SetActive(false);
}
