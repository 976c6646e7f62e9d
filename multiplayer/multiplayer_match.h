#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "multiplayer/player_for_multiplayer_match.h"
#include "services/games_service.h"

// One match on this device: the local player, the opponent (none in training) and the penalty
// for the next wrong answer.
class MultiplayerMatch {
 public:
  std::int32_t scoreForWrong = 0;
  std::shared_ptr<PlayerForMultiplayerMatch> player;
  std::shared_ptr<PlayerForMultiplayerMatch> opponent;
  // This match's result went to the games service, and the service's answer to it once it came.
  bool resultPosted = false;
  std::optional<MatchAnswer> resultAnswer;

  // Both records, 29 games each.
  void Init();
  // The player's record only.
  void InitFoo();

  // A solved game worth scoreToAdd; gameCounter counts the games solved so far, this one
  // included. The penalty becomes a fifth of it.
  void PlayerSolvedGame(int scoreToAdd, int gameCounter);
  // A wrong answer: the penalty off the player's score. Throws InvalidOperationError
  // "player is null in MultiplayerMatch.PlayerWrongedGame" without a player.
  void PlayerWrongedGame(int gameCounter);

 private:
  void LogCreated() const;
};
