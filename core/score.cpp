/*
 * Animates a shown number towards a target. SetScore fixes the step size and raises the flag,
 * Update adds up frame times, and Step moves the value once the interval has passed, stopping
 * exactly at the target and lowering the flag on arrival. RefreshTexts rewrites both texts after a
 * step or a new name.
 */
#include "core/score.h"

#include <cmath>
#include <cstdlib>

#include "core/rules/number_format.h"
#include "engine/core/time.h"

namespace {

constexpr std::size_t NAME_LENGTH = 30;

// Padded to 30, cut to 30, trailing blanks trimmed: the name line's fixed width.
std::string NameLine(const std::string& name) {
  std::string line = name.substr(0, NAME_LENGTH);
  std::size_t end = line.find_last_not_of(" \t\r\n\f\v");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

}  // namespace

void Score::SetScore(int value) {
  targetScore = value;
  // Widened to long long so the difference of two distant ints can't overflow. From 0 to 50 with
  // deltaStep 20 the amount is 2.5, which Step rounds up to 3: 17 steps, the last cut from 51 to
  // 50.
  deltaScore = static_cast<float>(std::abs(static_cast<long long>(value) - actualScore)) /
               static_cast<float>(deltaStep);
  isScoreUpdating = true;
}

void Score::SetPlayerName(std::string name) {
  playerName = std::move(name);
  RefreshTexts();
}

void Score::Update() {
  if (!isScoreUpdating) return;
  stepTimeCounter += engine::Time::Current().deltaTime;
  if (stepTimeCounter >= stepRefresh) {
    Step();
    // Any excess time is dropped, so a long frame still makes one step.
    stepTimeCounter = 0;
  }
}

void Score::Step() {
  int step = static_cast<int>(std::ceil(deltaScore));
  if (actualScore < targetScore) {
    actualScore += step;
    if (actualScore >= targetScore) {
      actualScore = targetScore;
      isScoreUpdating = false;
    }
  } else if (actualScore > targetScore) {
    actualScore -= step;
    if (actualScore <= targetScore) {
      actualScore = targetScore;
      isScoreUpdating = false;
    }
  }
  RefreshTexts();
}

void Score::RefreshTexts() {
  if (engine::ui::Text* shown = scoreText.Get()) shown->SetText(FormatThousands(actualScore));
  if (engine::ui::Text* name = playerNameText.Get()) name->SetText(NameLine(playerName));
}
