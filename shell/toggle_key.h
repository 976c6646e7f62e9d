#pragma once

#include "engine/core/behaviour.h"
#include "engine/platform/input.h"

// A key that flips its object's toggle, as a click does, unless a text field is being typed
// into (the letter is then the player's text).
class ToggleKey final : public engine::Behaviour {
 public:
  engine::Key key = engine::Key::Unknown;

 protected:
  void Update() override;
};
