#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "multiplayer/multiplayer_match.h"

class GameUIManager;
class ScoresManager;

// The long-lived match manager: creates the match, shows and sends the running score, passes
// the opponent's reports to the play screen and decides the winner. One lives across scenes; a
// later copy destroys its own object.
class MultiplayerManager final : public engine::Behaviour {
 public:
  // The registered manager; else the first live one; else a new object "MultiplayerManager"
  // kept across scenes. Needs a running Runtime.
  static MultiplayerManager& Instance();

  // The local player's score as last shown on the panel: what the opponent is sent.
  std::int32_t playerScore = 0;
  engine::Handle<GameUIManager> gameUIManager;
  engine::Handle<ScoresManager> scoreManager;
  std::shared_ptr<MultiplayerMatch> Match;
  bool playerFinished = false;
  bool opponentFinished = false;
  // Matchmaking is under way; the screens clear it when they open.
  bool matchMakingStarted = false;

  const std::string& OpponentName() const { return opponentName; }
  // An empty or blank name is stored as "AnonymoUs".
  void SetOpponentName(std::string_view name);

  // A new match with a player and an opponent.
  void CreateMatch();
  // A new match with a player only (training).
  void CreateFooMatch();

  // Shows the records' scores on the panel and, for gameCounter above 0, sends the player's
  // progress to the opponent.
  void UpdateScores(const PlayerForMultiplayerMatch* player,
                    const PlayerForMultiplayerMatch* opponent, int gameCounter);
  // The opponent's report, passed on to the play screen.
  void UpdateOpponentScore(int gameCount, int gameScore);
  void OpponentFinished(int finalScore);
  void PlayerTimeout(bool playerFinishedNow);
  // Decides and shows the winner; a tie is a win. Needs both records and the score panel.
  void CheckWinner(bool opponentOffline);
  int GetPlayerScore() const { return playerScore; }
  // Takes the first live play screen controller and score panel.
  void UpdateReferenceForScoreAndUIManager();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Hands the player's progress to the session connector, the one way to the other device.
  void SendMatchScore(int gameCounter);

  std::string opponentName;
};
