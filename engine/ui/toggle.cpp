/*
 * Implements on/off controls and the groups that keep at most one of them on. Toggle::Set()
 * changes the state, and turning a toggle on makes its group turn the others off. Turning one off
 * does not call back into the group, so the chain ends there.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

namespace engine::ui {

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Handle<Toggle>& t) {
    Toggle* toggle = t.Get();
    return toggle != nullptr && toggle->isOn();
  });
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> live;
  for (const Handle<Toggle>& t : toggles_) {
    if (Toggle* toggle = t.Get()) live.push_back(toggle);
  }
  return live;
}

void ToggleGroup::Register(const Toggle& toggle) {
  Handle<Toggle> handle(&toggle);
  if (std::find(toggles_.begin(), toggles_.end(), handle) == toggles_.end()) {
    toggles_.push_back(handle);
  }
}

void ToggleGroup::Unregister(const Toggle& toggle) {
  Handle<Toggle> handle(&toggle);
  // Handles whose toggle is gone are swept out as well.
  std::erase_if(toggles_, [&](const Handle<Toggle>& t) { return t == handle || !t; });
}

void ToggleGroup::TurnOthersOff(const Toggle& on, bool notify) {
  // A copy: a listener may change the group while it is notified.
  std::vector<Toggle*> others = Toggles();
  for (Toggle* toggle : others) {
    if (toggle == &on) continue;
    if (notify) {
      toggle->SetIsOn(false);
    } else {
      toggle->SetIsOnWithoutNotify(false);
    }
  }
}

Toggle::~Toggle() {
  if (ToggleGroup* group = group_.Get()) group->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
  group_ = group != nullptr ? Handle<ToggleGroup>(group) : Handle<ToggleGroup>{};
  if (group == nullptr) return;
  group->Register(*this);
  // A toggle that joins while on wins over the one already on.
  if (isOn_) group->TurnOthersOff(*this, true);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  ToggleGroup* group = group_.Get();
  // Clicking the lit toggle would leave the group with none on, so it is ignored unless the group
  // allows that.
  if (isOn_ && group != nullptr && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}

void Toggle::Set(bool value, bool notify) {
  // Setting the same value again notifies nobody.
  if (value == isOn_) return;
  isOn_ = value;
  ShowGraphic();
  if (value) {
    if (ToggleGroup* group = group_.Get()) group->TurnOthersOff(*this, notify);
  }
  // Raised last, after the group has turned the others off.
  if (notify) onValueChanged.Raise(value);
}

void Toggle::ShowGraphic() {
  if (Graphic* mark = graphic.Get()) mark->SetEnabled(isOn_);
}

}  // namespace engine::ui
