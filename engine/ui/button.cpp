/*
 * Sends pointer clicks and calls from code through one interactable check.
 */
#include "engine/ui/button.h"

namespace engine::ui {

void Button::OnPointerClick(PointerEventData&) {
  Press();
}

void Button::Press() {
  if (IsInteractable()) onClick.Raise();
}

}  // namespace engine::ui
