#pragma once

// The player's "reduce motion" choice: page turns become short fades and the confetti and
// jitter stand still. Kept in the preference "reduceMotion"; --reduce-motion forces it on for a
// run without storing it.
class MotionSettings {
 public:
  static constexpr const char* KEY = "reduceMotion";

  static bool Reduced();
  static void SetReduced(bool reduced);
  static void ForceForThisRun(bool forced);
};
