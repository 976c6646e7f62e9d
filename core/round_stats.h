#pragma once

#include <optional>

// What one round of the play screen came to, for its result card.
struct RoundStats {
  int solved = 0;
  int wrong = 0;
  std::optional<float> bestSeconds;  // the quickest right answer of the round

  void Solved(float seconds) {
    ++solved;
    if (seconds >= 0 && (!bestSeconds || seconds < *bestSeconds)) bestSeconds = seconds;
  }
  void Wronged() { ++wrong; }
};
