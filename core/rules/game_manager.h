#pragma once

#include <memory>
#include <optional>
#include <span>

#include "core/rules/common.h"
#include "core/rules/tokens.h"
#include "engine/event.h"

// The game in progress, independent of any screen: level, game type, the games to play in
// order and the player's solution for the game on screen. Main thread only.
class GameManager {
 public:
  // The current session, created on first use; Renew replaces it, so don't keep the reference.
  static GameManager& Instance();
  // A new current session that keeps level and GameType and nothing else.
  static void Renew();

  // The player's tokens so far; absent until the first ResetSolution.
  std::optional<TokenList> solution;
  // Raised after every change of the solution.
  engine::Event<GameManager&> OnSolutionChanged;
  // 0 Baby, 1 Student, 2 Genius.
  int level = 0;
  TYPE_OF_GAME GameType = TYPE_OF_GAME::MATCH;

  const GameListPtr& Games() const { return games; }
  // Logs "Updating GameManager.games: " and the list as compact JSON, then stores it.
  void SetGames(GameListPtr value);

  // Loads a level's whole list: the list object itself, or a new shuffled list of its games.
  GameListPtr LoadGames(int level, bool shuffle);
  // The games of the current level at these indices, in order; indices outside the list are
  // skipped. Doesn't store the result.
  GameListPtr LoadGames(std::span<const int> gamesIndex) const;

  void AddSolutionItem(int item);
  void ResetSolution();
  // The tokens taken so far, without the "=".
  TokenList TakenTokens() const;
  // Whether the finished solution (..., EQUAL, result) is right. When the tokens alternate
  // properly, the EQUAL and the result are removed from the solution first.
  bool CheckSolution();

 private:
  GameListPtr games = std::make_shared<GameList>();
};
