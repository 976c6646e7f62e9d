#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/animator.h"

// The stars that burst out behind the result picture.
class StarsScript final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Animator> BackStars;

  // Logs "StarsScript.StartStars" and plays "TimeoutStars" on BackStars.
  void StartStars();
};
