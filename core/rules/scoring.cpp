/*
 * Bounds one answer's points by the level's weight and the round's length.
 */
#include "core/rules/scoring.h"

#include <algorithm>

namespace scoring {

int LevelWeight(int level) {
  return level == 2 ? 10 : level == 1 ? 3 : 1;
}

std::int64_t MostPerSolve(int level, int roundSeconds) {
  // A negative length counts as 0 and leaves 1 point; level 2 with 60 seconds gives 10 * 10 * 60 +
  // 1 = 6001.
  return std::int64_t{LevelWeight(level)} * 10 * std::max(roundSeconds, 0) + 1;
}

}  // namespace scoring
