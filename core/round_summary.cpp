/*
 * Polls the play screen each frame until its round has ended, then fills in the result card a
 * single time. The counts come from the screen's RoundStats and the score from the current match,
 * which is compared with the saved best for the level.
 */
#include "core/round_summary.h"

#include <cstdio>

#include "core/game_ui_manager.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/round_rules.h"
#include "engine/core/game_object.h"
#include "multiplayer/multiplayer_manager.h"
#include "shell/localization_manager.h"
#include "shell/player_prefs_manager.h"

namespace {}  // namespace

std::string RoundSummary::Lines(int solved, int wrong, const float* bestSeconds) {
  std::string text =
      LocalizationManager::TextOr("game_solved", "Solved") + " " + std::to_string(solved) +
      "  ·  " + LocalizationManager::TextOr("game_wrong", "Wrong") + " " + std::to_string(wrong);
  // Null means no right answer was timed, and the "Best" part is left out. Otherwise 12.34 reads
  // "12.3 s".
  if (bestSeconds != nullptr) {
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.1f s", static_cast<double>(*bestSeconds));
    text += "  ·  " + LocalizationManager::TextOr("game_best_time", "Best") + " " + seconds;
  }
  return text;
}

void RoundSummary::Update() {
  GameUIManager* screen = game.Get();
  if (shown_ || screen == nullptr || !screen->RoundEnded()) return;
  // Set before the work so it runs once. A second pass would compare the score with the best just
  // saved, find it no higher and hide the mark again.
  shown_ = true;
  const RoundStats& stats = screen->roundStats;
  std::string text =
      Lines(stats.solved, stats.wrong, stats.bestSeconds ? &*stats.bestSeconds : nullptr);
  if (engine::ui::Text* label = lines.Get()) label->SetText(text);
  Logger::Log("RoundSummary: " + text);

  const MultiplayerMatch* match = MultiplayerManager::Instance().Match.get();
  // Without a match or player the score is 0, which can never count as a best.
  int score = match != nullptr && match->player ? match->player->GetScore() : 0;
  const int level = GameManager::Instance().level;
  // The level's best is a round the level's high-score board takes: not the day's list, nor an
  // untimed round, whose answers all score at full time.
  bool beaten = RoundRules::Current().boards.highScore && score > 0 &&
                score > PlayerPrefsManager::BestScore(level);
  // Only a higher score is saved: with a best of 40, another 40 leaves the mark hidden and 41
  // shows it.
  if (beaten) PlayerPrefsManager::SetBestScore(level, score);
  if (engine::GameObject* mark = newBest.Get()) mark->SetActive(beaten);
  if (beaten) Logger::Log("RoundSummary: New best! " + std::to_string(score));
}
