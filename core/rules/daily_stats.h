#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/rules/daily_draw.h"

namespace daily {

// A daily round the player made: the day's attempt at a level (practice is never counted).
struct Played {
  Day day = 0;
  int level = 0;
  std::int64_t score = 0;
  std::vector<std::int64_t> tenths;  // each solved game's time, in tenths of a second
};

// The player's daily record in figures.
struct Stats {
  struct Level {
    int rounds = 0;
    int games = 0;
    std::int64_t best = 0;
    double averageSeconds = 0;  // per solved game; 0 before the first one
    bool operator==(const Level&) const = default;
  };
  // The upper bounds (seconds, exclusive) of the solve-time histogram's bars; the last bar takes
  // every longer time.
  static constexpr std::array<int, 7> BAR_LIMITS{5, 10, 15, 20, 30, 45, 60};

  int currentStreak = 0;  // days played in a row up to today (or yesterday, while today is open)
  int longestStreak = 0;
  std::array<Level, 3> levels{};
  std::array<int, BAR_LIMITS.size() + 1> histogram{};  // solved games per bar
};

// The figures of the rounds as of `today`; a round of a level outside 0..2 counts for the
// streaks only.
Stats CountStats(const std::vector<Played>& rounds, Day today);

}  // namespace daily
