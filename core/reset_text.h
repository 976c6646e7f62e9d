#pragma once

#include <string>

#include "engine/core/behaviour.h"

// Puts defaultValue into the first text of its object or children on the first frame.
class ResetText final : public engine::Behaviour {
 public:
  std::string defaultValue;

 protected:
  void Start() override;
};
