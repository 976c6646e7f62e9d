#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/input_field.h"

// Loads the player's name into its field and hides the two indicator marks on every edit.
class NameValidatorAPI final : public engine::Behaviour {
 public:
  // Found on its first frame: the first field on its own object or its active descendants.
  engine::Handle<engine::ui::InputField> nameInputField;
  engine::Handle<engine::GameObject> chill;
  engine::Handle<engine::GameObject> good;

  void OnTextEdit();
  // Does nothing: the name is stored by the field's own manager.
  void OnTextSubmitted() {}

 protected:
  void Start() override;
};
