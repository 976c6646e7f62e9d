#pragma once

#include "engine/core/behaviour.h"

// A waiting text that builds up "n + 1 = n+1" piece by piece on its object's text, then holds
// it for half a cycle.
class TextWaiterTimer final : public engine::Behaviour {
 public:
  float refreshEvery = 0.1f;  // seconds
  float timePassed = 0;       // seconds
  int step = 0;               // 0 to 9

  // One refresh: advances timePassed and the step, and writes the text.
  void Tick();

 protected:
  void Start() override;
};
