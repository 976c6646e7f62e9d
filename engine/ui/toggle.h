#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Toggle;

// Keeps at most one of its toggles on: turning one on turns the others off. Unless
// allowSwitchOff, a click on the toggle that is on leaves it on.
class ToggleGroup final : public Behaviour {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The toggles that joined (Toggle::SetGroup), gone ones dropped.
  std::vector<Toggle*> Toggles() const;

 private:
  friend class Toggle;
  void Register(const Toggle& toggle);
  void Unregister(const Toggle& toggle);
  void TurnOthersOff(const Toggle& on, bool notify);

  std::vector<Handle<Toggle>> toggles_;
};

// An on/off control. A click flips it; onValueChanged(isOn) is raised on every change except
// those made with SetIsOnWithoutNotify. Setting the state it already has raises nothing. The
// `graphic` (a check mark) is enabled while on, from the toggle's first frame or first change.
class Toggle final : public Selectable, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;
  Handle<Graphic> graphic;

  ~Toggle() override;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }

  ToggleGroup* group() const { return group_.Get(); }
  // Joins the group (null leaves it). Joining while on turns the group's others off.
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& event) override;

 protected:
  void Awake() override;
  void Start() override { ShowGraphic(); }

 private:
  void Set(bool value, bool notify);
  void ShowGraphic();

  bool isOn_ = false;
  Handle<ToggleGroup> group_;
};

}  // namespace engine::ui
