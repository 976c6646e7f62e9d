#pragma once

#include "engine/core/behaviour.h"

// Rocks its rectangle about the horizontal axis by 45 × sin(t) degrees (t the game time). The
// screen is flat, so the tilt shows as the height foreshortened by its cosine.
class TestRotate final : public engine::Behaviour {
 protected:
  void Update() override;
};
