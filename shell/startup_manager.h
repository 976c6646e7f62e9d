#pragma once

#include "engine/core/behaviour.h"

// Loads the screen texts of the device language on its first frame.
class StartupManager final : public engine::Behaviour {
 protected:
  void Start() override;
};
