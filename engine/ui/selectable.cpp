/*
 * Keeps a control's pressed and interactable state and shows it through the target graphic's
 * stateTint, which ApplyTint() recomputes after each change.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"

namespace engine::ui {

void Selectable::SetInteractable(bool value) {
  interactable_ = value;
  // Otherwise the control would look pressed when made interactable again.
  if (!value) pressed_ = false;
  ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

void Selectable::Awake() {
  if (!targetGraphic) {
    if (auto* own = gameObject().GetComponent<Graphic>()) targetGraphic = own->HandleAs<Graphic>();
  }
}

void Selectable::OnDisable() {
  pressed_ = false;
  // Set directly, because ApplyTint() would leave the disabled tint on a control that is not
  // interactable.
  if (Graphic* graphic = targetGraphic.Get()) graphic->stateTint = Color{};
}

void Selectable::ApplyTint() {
  Graphic* graphic = targetGraphic.Get();
  if (graphic == nullptr) return;
  if (!interactable_) {
    graphic->stateTint = disabledTint;
  } else {
    graphic->stateTint = pressed_ ? pressedTint : Color{};
  }
}

}  // namespace engine::ui
