/*
 * Gives the factor by which AnswerScore multiplies the tenths left on the clock.
 */
#include "core/rules/round_score.h"

int LevelMultiplier(int level) {
  if (level == 2) return 10;
  if (level == 1) return 3;
  return 1;
}
