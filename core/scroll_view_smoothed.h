#pragma once

#include "engine/core/behaviour.h"

// On the solution list's scroll view: glides the view up to a number of games over
// scrollDuration; a scroll down lands at once.
class ScrollViewSmoothed final : public engine::Behaviour {
 public:
  float scrollDuration = 1;  // seconds
  int shiftValue = 28;
  float forcedScroll = 0;  // above 0: every scroll goes there

  bool scroll = false;
  float finalValue = 0;
  float currentValue = 0;
  float lastValue = 0;
  float timePassed = 0;  // seconds

  // Starts a scroll to value / shiftValue (0 bottom, 1 top).
  void ScrollTo(int value);

 protected:
  void Update() override;
};
