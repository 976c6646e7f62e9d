#pragma once

#include "engine/core/behaviour.h"

// The device's back key (Escape): click, then "Main".
class BackButtonPhone final : public engine::Behaviour {
 protected:
  void Update() override;
};
