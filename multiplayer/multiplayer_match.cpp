/*
 * Keeps the two score records of a match and changes the local player's record after an answer.
 * Init or InitFoo has to run first, since the records start out null. A scored answer ends in
 * MultiplayerManager::UpdateScores, which shows the scores and may send the progress to the
 * opponent.
 */
#include "multiplayer/multiplayer_match.h"

#include "core/rules/common.h"
#include "core/rules/errors.h"
#include "core/rules/logger.h"
#include "multiplayer/multiplayer_manager.h"

namespace {

std::shared_ptr<PlayerForMultiplayerMatch> NewRecord() {
  auto record = std::make_shared<PlayerForMultiplayerMatch>(Common::NUMBER_OF_SOLUTION_START);
  record->IsOnline = true;
  return record;
}

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

}  // namespace

// The sum is tested in 64 bits, and a result of 0 or less leaves the score as it was instead of
// clamping it.
void PlayerForMultiplayerMatch::AddScore(int value) {
  if (static_cast<std::int64_t>(score) + value > 0) score += value;
}

// A penalty that would reach 0 is dropped whole: at 10 points, a penalty of 10 leaves 10, while
// one of 9 leaves 1.
void PlayerForMultiplayerMatch::SubScore(int value) {
  if (static_cast<std::int64_t>(score) - value > 0) score -= value;
}

void PlayerForMultiplayerMatch::SetScore(int value) {
  if (value > 0) score = value;
}

void MultiplayerMatch::Init() {
  Logger::Log("MultiplayerMatch.Init");
  player = NewRecord();
  opponent = NewRecord();
  LogCreated();
}

void MultiplayerMatch::InitFoo() {
  Logger::Log("MultiplayerMatch.InitFoo nulling opponent");
  Logger::Log("MultiplayerMatch.Init");
  player = NewRecord();
  opponent.reset();
  LogCreated();
}

void MultiplayerMatch::LogCreated() const {
  Logger::Log(std::string("MultiplayerMatch created player is null ") + BoolText(!player) +
              " opponent is null " + BoolText(!opponent));
}

void MultiplayerMatch::PlayerSolvedGame(int scoreToAdd, int gameCounter) {
  Logger::Log("MultiplayerMatch.PlayerSolvedGame " + std::to_string(scoreToAdd));
  if (!player) return;
  // Integer division drops the remainder: 99 points make the next penalty 19, and 4 points make it
  // 0.
  scoreForWrong = scoreToAdd / 5;
  player->AddScore(scoreToAdd);
  player->SolutionSolved();
  // Keep the records alive through the call, whatever it replaces.
  auto keepPlayer = player;
  auto keepOpponent = opponent;
  MultiplayerManager::Instance().UpdateScores(keepPlayer.get(), keepOpponent.get(), gameCounter);
}

void MultiplayerMatch::PlayerWrongedGame(int gameCounter) {
  Logger::Log("MultiplayerMatch.PlayerWrongedGame");
  if (!player) throw InvalidOperationError("player is null in MultiplayerMatch.PlayerWrongedGame");
  // scoreForWrong starts at 0, so a wrong answer before the first solved game takes nothing off.
  player->SubScore(scoreForWrong);
  auto keepPlayer = player;
  auto keepOpponent = opponent;
  MultiplayerManager::Instance().UpdateScores(keepPlayer.get(), keepOpponent.get(), gameCounter);
}
