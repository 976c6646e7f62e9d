#pragma once

#include "engine/core/behaviour.h"
#include "engine/ui/pointer_events.h"

// Shrinks a button to 0.8 while pressed. Works on its own from the pointer; the two operations
// are there for a button's press and release actions too.
class ButtonScaler final : public engine::Behaviour,
                           public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler {
 public:
  void MouseDown();
  void MouseUp();

  void OnPointerDown(engine::ui::PointerEventData&) override { MouseDown(); }
  void OnPointerUp(engine::ui::PointerEventData&) override { MouseUp(); }
};
