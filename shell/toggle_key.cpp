/*
 * Flips the toggle on the same object when the chosen key goes down.
 */
#include "shell/toggle_key.h"

#include "engine/core/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"

namespace {

// False when there is no event system, no selection, or a selected object without a focused input
// field.
bool Typing() {
  engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
  engine::GameObject* selected = events != nullptr ? events->Selected() : nullptr;
  auto* field = selected != nullptr ? selected->GetComponent<engine::ui::InputField>() : nullptr;
  return field != nullptr && field->isFocused();
}

}  // namespace

void ToggleKey::Update() {
  const engine::Input* input = engine::Input::Current();
  if (input == nullptr || key == engine::Key::Unknown || !input->GetKeyDown(key) || Typing())
    return;
  // A toggle that is not interactable ignores the key.
  auto* toggle = gameObject().GetComponent<engine::ui::Toggle>();
  if (toggle != nullptr && toggle->IsInteractable()) toggle->SetIsOn(!toggle->isOn());
}
