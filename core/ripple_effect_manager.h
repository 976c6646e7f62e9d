#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"

// The ripple shown when a screen opens, over the photograph of the screen that was left. When
// the previous screen asked to skip it, the object switches itself off (the request stays for
// whoever clears it).
class RippleEffectManager final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::RawImage> rippleImage;
  engine::Handle<engine::ui::Animator> rippleAnimator;

 protected:
  void Start() override;
};
