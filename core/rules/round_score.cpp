#include "core/rules/round_score.h"

#include <algorithm>

int LevelMultiplier(int level) {
  if (level == 2) return 10;
  if (level == 1) return 3;
  return 1;
}

std::int64_t MostPerSolve(int level, int roundSeconds) {
  return AnswerScore(level, std::int64_t{10} * std::max(roundSeconds, 0));
}
