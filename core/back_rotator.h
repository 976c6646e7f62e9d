#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/animator.h"

// Turns the sun-ray panel behind a result picture.
class BackRotator final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Animator> Back;

  // Plays "BackRotate" on Back, if set.
  void StartRotation();
};
