#pragma once

#include <string>

#include "engine/core/behaviour.h"

// Shrinks its object's text so a long line (a Genius equation) fits its rect's width, and lets
// it grow back to the designed size for a short one. Measures only when the text changes.
class FitText final : public engine::Behaviour {
 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  float designed_ = 0;
  std::string measured_;
};
