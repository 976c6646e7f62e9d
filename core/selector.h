#pragma once

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/render/texture.h"

// A radio-style choice: selecting it raises OnSelected and shows the `selected` picture on the
// object's image (and `selectedMark`, for a look drawn by code); deselecting shows `unSelected`.
class Selector final : public engine::Behaviour {
 public:
  std::shared_ptr<const engine::Sprite> selected;
  std::shared_ptr<const engine::Sprite> unSelected;
  engine::Handle<engine::GameObject> selectedMark;
  engine::Color enabledColor;
  engine::Color disabledColor;
  int level = 0;

  engine::Event<Selector&> OnSelected;

  bool isSelected() const { return isSelected_; }
  // Raises OnSelected every time it is set true, also when it already was.
  void SetIsSelected(bool value);
  // The button action: selects this selector.
  void SetSelection() { SetIsSelected(true); }

 protected:
  void Start() override { SetIsSelected(isSelected_); }

 private:
  bool isSelected_ = false;
};
