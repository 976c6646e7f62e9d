/*
 * Reads the running game on behalf of callers: tiles come from the screen passed in, taken tokens
 * and the score from singletons. Nothing is kept between calls, so each answer holds for the
 * moment it is asked.
 */
#include "app/play_helpers.h"

#include "core/game_ui_manager.h"
#include "core/rules/arrangement_solver.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "engine/core/lookup.h"
#include "multiplayer/multiplayer_manager.h"

namespace play {

GameUIManager* Screen() {
  return engine::FindObjectOfType<GameUIManager>();
}

PostIt* FreeTile(GameUIManager& screen, std::string_view text) {
  return screen.FindTile(text);
}

PostIt* FreeTile(GameUIManager& screen, int token) {
  return screen.FindTile(token);
}

TokenList TileTokens(GameUIManager& screen) {
  return screen.TilesOnScreen();
}

TokenList TakenTokens() {
  return GameManager::Instance().TakenTokens();
}

std::optional<TokenList> Arrangement(GameUIManager& screen) {
  TokenList tiles = TileTokens(screen);
  TokenList taken = TakenTokens();
  return ArrangementSolver::Solve(tiles, taken);
}

int PlayerScore() {
  MultiplayerMatch* match = MultiplayerManager::Instance().Match.get();
  // No match and a match without a local player both read as 0, so 0 alone doesn't tell them from
  // a player without points.
  if (match == nullptr || match->player == nullptr) return 0;
  return match->player->GetScore();
}

}  // namespace play
