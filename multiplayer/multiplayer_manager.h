#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/single_instance.h"
#include "engine/core/task.h"
#include "engine/event.h"
#include "engine/ui/text.h"
#include "multiplayer/multiplayer_match.h"

class GameUIManager;
class NexaConnector;
class ScoresManager;

// The long-lived match manager: creates the match, shows and sends the running score, passes
// the opponent's reports to the play screen and decides the winner. One lives across scenes; a
// later copy destroys its own object.
class MultiplayerManager final : public engine::SingleInstance<MultiplayerManager> {
 public:
  // The registered manager; else the first live one, registered now; else a new object
  // "MultiplayerManager" kept across scenes. Needs a running Runtime.
  static MultiplayerManager& Instance() { return EnsureInstance("MultiplayerManager"); }

  // The local player's score as last shown on the panel: what the opponent is sent.
  std::int32_t playerScore = 0;
  engine::Handle<GameUIManager> gameUIManager;
  engine::Handle<ScoresManager> scoreManager;
  std::shared_ptr<MultiplayerMatch> Match;
  bool playerFinished = false;
  bool opponentFinished = false;
  // Matchmaking is under way; the screens clear it when they open.
  bool matchMakingStarted = false;
  // The matchmaking screen's status line, handed over when that screen opens.
  engine::Handle<engine::ui::Text> message;
  // Taken on the manager's first frame: the first live connector.
  engine::Handle<NexaConnector> nexaConnector;

  // Where the link to the server stands, as the screens show it.
  enum class NetworkState : std::uint8_t {
    Idle,        // no matchmaking yet
    Connecting,  // asking the server for a session
    Waiting,     // in a session, waiting for the other player
    Failed,      // the server could not be reached or refused: failureText says why
    ServerGone,  // the link to the server dropped after it was made
    OpponentLeft,
  };
  NetworkState networkState = NetworkState::Idle;
  // The friend of the last match went back to its room for a rematch (and so left the match).
  bool opponentWantsRematch = false;
  // Why the last matchmaking failed, for the player.
  std::string failureText;
  // Raised on every change of networkState.
  engine::Event<> OnNetworkStateChanged;
  // The level and room of the last matchmaking, which a retry starts again.
  void RetryMatchmaking();

  // Resets the connector, loads the level's whole list and starts or joins a session of the
  // level and room; the play screen opens once the match's games are set. Returns at once.
  // With `joinOnly` a session this peer would host is left at once: a friend's join never makes
  // a room of its own. A room found full is asked again a second later, `fullRetries` times:
  // after a match, its host may still hold the finished match's session under the room's code.
  void StartMatchmaking(int level, std::string roomName, bool joinOnly = false,
                        int fullRetries = 0);
  // How often a rematch asks a full room again, a second apart.
  static constexpr int REMATCH_FULL_RETRIES = 60;
  // Shows the text on the status line, when there is one.
  void UpdateLogUI(const std::string& text);
  void StartQuickGame(engine::Handle<engine::ui::Text> statusLine);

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
  // A rematch asked of this device, or by it: the opponent is told before this one leaves.
  void OpponentAskedRematch();
  void AskRematch();
  void PlayerTimeout(bool playerFinishedNow);
  // The local round is over with `finalScore`, `secondsLeft` on its clock: the opponent is told
  // (GAMEFINISHED), and a host starts holding the session for it (HoldsForOpponent).
  void AnnounceEnd(int finalScore, float secondsLeft);
  // Whether this device, its round over, keeps the session for an opponent still playing: the
  // host's leaving ends the session, and the relay could carry none of the opponent's later
  // scores. Until the opponent announces its end, leaves, or the server goes; at most
  // HOLD_GRACE_SECONDS past the end the opponent's own clock allows.
  bool HoldsForOpponent() const;
  static constexpr double HOLD_GRACE_SECONDS = 30;
  // A running score of this match never went out (the session had ended): the relay cannot
  // have carried the final one, and the match cannot be ranked.
  bool RunningScoreLost() const { return runningScoreLost_; }
  // Posts the current match's result to the games service; its answer is kept on that match
  // (MultiplayerMatch::resultAnswer) for the result card, and dropped once a new match began.
  void PostMatchResult(const MatchResult& result);
  // Decides and shows the winner; a tie is a win. Needs both records and the score panel.
  void CheckWinner(bool opponentOffline);
  int GetPlayerScore() const { return playerScore; }
  // Takes the first live play screen controller and score panel.
  void UpdateReferenceForScoreAndUIManager();

 protected:
  void AwakeInstance() override;
  void Start() override;
  void OnDestroyInstance() override;

 private:
  engine::Task<void> Matchmaking(int level, std::string roomName, bool joinOnly, int fullRetries);
  NexaConnector* Connector();

  // Hands the player's progress to the session connector, the one way to the other device.
  void SendMatchScore(int gameCounter);

  void SetNetworkState(NetworkState state);
  std::string opponentName;
  bool runningScoreLost_ = false;
  double holdUntil_ = 0;  // realtime since start, seconds
  int lastLevel_ = 0;
  std::string lastRoom_;
  bool lastJoinOnly_ = false;
};
