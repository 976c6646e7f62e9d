/*
 * Solves the tiles on screen with the taken tokens as a fixed beginning, lights the tile for the
 * token after them, and charges the match for it. The H key and outside callers both go through
 * ShowHint, which checks the rules and the round's end itself. The charge comes last, so a hint
 * that lights nothing costs nothing.
 */
#include "core/hint_button.h"

#include <algorithm>

#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/arrangement_solver.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/round_rules.h"
#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "multiplayer/multiplayer_manager.h"

namespace {

constexpr int EQUAL = ToToken(OPERATOR::EQUAL);

bool HintsAllowed() {
  return RoundRules::Current().hintsAllowed;
}

// The hint costs what a wrong answer would: the match's current penalty.
void Charge() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  MultiplayerMatch* match = manager.Match.get();
  if (match == nullptr || !match->player) return;
  match->player->SubScore(match->scoreForWrong);
  manager.UpdateScores(match->player.get(), match->opponent.get(), 0);
}

}  // namespace

void HintButton::Start() {
  if (!HintsAllowed()) gameObject().SetActive(false);
}

void HintButton::Update() {
  const engine::Input* input = engine::Input::Current();
  if (input != nullptr && input->GetKeyDown(engine::Key::H)) ShowHint();
}

bool HintButton::ShowHint() {
  GameUIManager* screen = game.Get();
  if (screen == nullptr || !HintsAllowed() || screen->RoundEnded()) return false;
  TokenList taken = GameManager::Instance().TakenTokens();
  // The taken tokens open the arrangement, so its entry at taken.size() is the next one: with
  // three tiles taken, index 3.
  std::optional<TokenList> arrangement = ArrangementSolver::Solve(screen->TilesOnScreen(), taken);
  if (!arrangement) {
    // The tiles taken lead to no true equation: the hint starts from a fresh game.
    screen->ReloadCurrentGame();
    // The reload released the tiles, so the copy must be emptied too for the index below to start
    // at 0.
    taken.clear();
    arrangement = ArrangementSolver::Solve(screen->TilesOnScreen());
  }
  // Equal sizes mean no token is left to point at, and indexing would run past the end.
  if (!arrangement || taken.size() >= arrangement->size()) {
    Logger::LogWarning("HintButton: the game on screen has no true arrangement");
    return false;
  }
  PostIt* tile = screen->FindTile((*arrangement)[taken.size()]);
  if (tile == nullptr) return false;
  tile->Highlight();
  Charge();
  Logger::Log("HintButton: next tile " + tile->valueString());
  return true;
}
