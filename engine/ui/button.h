#pragma once

#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

// Raises onClick on a click while interactable.
class Button final : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  void OnPointerClick(PointerEventData& event) override;
  // A click from code: raises onClick when interactable.
  void Press();
};

}  // namespace engine::ui
