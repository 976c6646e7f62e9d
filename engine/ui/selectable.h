#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace engine::ui {

// The base of controls the pointer works (buttons, toggles, text fields): an interactable switch
// and a target graphic tinted while pressed or not interactable. A control that is not
// interactable still receives pointer events but ignores them.
class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  // The graphic to tint; the object's own graphic when none is set at Awake.
  Handle<Graphic> targetGraphic;
  Color pressedTint{0.8f, 0.8f, 0.8f, 1};
  Color disabledTint{0.8f, 0.8f, 0.8f, 0.5f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // Interactable, and its object active with the control enabled.
  bool IsInteractable() const { return interactable_ && IsActiveAndEnabled(); }
  bool IsPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;

 protected:
  void Awake() override;
  void OnEnable() override { ApplyTint(); }
  void OnDisable() override;

 private:
  void ApplyTint();

  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine::ui
