#pragma once

#include <cstdint>

// What a right answer is worth: the level's weight times the whole tenths of a second the round
// still had when the answer came, plus one.
namespace scoring {

// 1, 3 and 10 for levels 0, 1 and 2.
int LevelWeight(int level);
// The most one right answer can give in a round of `roundSeconds`: an answer given at once.
std::int64_t MostPerSolve(int level, int roundSeconds);

}  // namespace scoring
