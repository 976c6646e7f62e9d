#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/input_field.h"

// Loads the player's name into the name field and stores it on each submit.
class InputFieldManager final : public engine::Behaviour {
 public:
  // Found on its first frame: the first field on its own object or its active descendants.
  engine::Handle<engine::ui::InputField> inputField;

  // Stores the field's text as the name and logs "Testo inserito: " with it.
  void OnTextSubmitted();

 protected:
  void Start() override;
};
