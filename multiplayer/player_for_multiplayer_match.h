#pragma once

#include <cstdint>
#include <string>

// One player's record in a match: the points and the games still to solve. A penalty or a
// change that would take the score to 0 or below is skipped whole.
class PlayerForMultiplayerMatch {
 public:
  explicit PlayerForMultiplayerMatch(int numberOfGames) : rightNumber(numberOfGames) {}

  std::int32_t progressScore = 0;
  std::int32_t stepScore = 0;
  float STEP_REFRESH = 50;
  std::int32_t DELTA_STEP = 20;
  bool IsOnline = false;
  bool IsWinner = false;
  bool IsLooser = false;
  std::int32_t rightNumber;  // games still to solve
  std::string Name;
  std::int32_t score = 0;
  bool Timeout = false;

  // Applied only when the new score is above 0.
  void AddScore(int value);
  void SubScore(int value);
  // Stored only when above 0.
  void SetScore(int value);
  int GetScore() const { return score; }
  void SolutionSolved() { --rightNumber; }
  int RightNumber() const { return rightNumber; }
};
