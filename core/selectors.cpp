/*
 * Makes a set of selectors act as radio buttons. Selecting one raises its event, the group's
 * handler deselects the others, and as deselecting raises nothing, the exchange ends there.
 */
#include "core/selector.h"
#include "core/selector_group.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"

void Selector::SetIsSelected(bool value) {
  isSelected_ = value;
  // Listeners run with isSelected_ already true but before this selector's own picture and mark
  // change.
  if (value) OnSelected.Raise(*this);
  auto* image = gameObject().GetComponent<engine::ui::Image>();
  const std::shared_ptr<const engine::Sprite>& picture = value ? selected : unSelected;
  // Without a picture for the new state the image keeps the one it has.
  if (image != nullptr && picture) image->sprite = picture;
  if (engine::GameObject* mark = selectedMark.Get()) mark->SetActive(value);
}

void SelectorGroup::Start() {
  for (const auto& button : buttons) {
    engine::GameObject* object = button.Get();
    Selector* selector = object != nullptr ? object->GetComponent<Selector>() : nullptr;
    if (selector == nullptr) continue;
    subscriptions_.push_back(
        selector->OnSelected.Subscribe([this](Selector& chosen) { OnSelected(chosen); }));
  }
}

void SelectorGroup::OnSelected(const Selector& chosen) {
  for (const auto& button : buttons) {
    engine::GameObject* object = button.Get();
    Selector* other = object != nullptr ? object->GetComponent<Selector>() : nullptr;
    // Compared by address, so the chosen selector isn't switched off by its own event.
    if (other != nullptr && other != &chosen) other->SetIsSelected(false);
  }
}
