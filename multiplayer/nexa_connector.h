#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/single_instance.h"
#include "engine/core/task.h"
#include "engine/event.h"
#include "net/session_runner.h"

class MultiplayerManager;
class PlayerEventHandler;

// Owns the realtime session of a two-player match: starts or joins it, has the host spawn the
// match message object once the room is full and the client wait for it, passes the messages
// on to the match, watches the link, and tears it all down before the next matchmaking. One
// lives across scenes; a later copy destroys its own object.
class NexaConnector final : public engine::SingleInstance<NexaConnector> {
 public:
  // The registered connector, or null.
  static NexaConnector* Instance() { return LiveInstance(); }

  // What each session's runner is made from: the server and the networked templates.
  net::RunnerTemplate sessionRunnerTemplate;
  // The match message object's template name, spawned by the host.
  std::string nexaRPCManagerTemplate{"NexaRPCManager"};
  engine::Handle<PlayerEventHandler> playerEventHandler;
  engine::Handle<MultiplayerManager> multiplayerManager;

  // The games of the match are set: the match may start.
  engine::Event<> OnGameCanStart;
  // The other player left, or this peer lost the session.
  engine::Event<> OnOpponentLeft;
  // The link to the server dropped after the session had started.
  engine::Event<> OnServerGone;
  // Why the last StartGame failed; empty after a success, a reset, or a start a reset cut short.
  std::optional<net::ShutdownReason> lastFailure;
  // The answer to RequestWaitingCount: players waiting at the asked level.
  engine::Event<std::uint32_t> OnWaitingCount;

  int playerCount = 2;
  bool resetDone = false;
  bool networkStarted = false;

  // The live runner, or null.
  net::SessionRunner* SessionRunner() const { return sessionRunner_.get(); }

  // Starts or joins a session matched by the properties; true once this peer is host or client.
  engine::Task<bool> StartGame(bool joinRandomRoom, net::SessionProperties sessionProperties,
                               int players, std::string roomName);
  // Asks the server, without taking a seat, how many wait in the room `roomName` at each of the
  // levels 0 to 2; empty when the server could not be reached.
  engine::Task<std::vector<std::uint32_t>> ProbeRoom(std::string roomName);
  // Leaves the session (the server forgets this peer's seat at once) and drops every handler.
  engine::Task<void> ResetInstanceAsync();
  // False when the score could not go out: no match message object, or no session.
  bool SendMatchScore(int gameCounter, int gameScore);
  // Tells the opponent this device's round is over, with its final score.
  void SendGameFinished(int finalScore);
  // Tells the opponent this player goes back to the room for a rematch.
  void SendRematch();
  // Asks how many wait at this level in any room; false without a running session.
  bool RequestWaitingCount(int level);

  void OnPlayerJoinedAsync(net::SessionRunner& runner, net::PlayerRef player);
  void OnPlayerLeftAsync(net::SessionRunner& runner, net::PlayerRef player);
  void OnDisconnectedFromServerAsync(net::SessionRunner& runner);
  void OnDisconnectedFromServerWithReasonAsync(net::SessionRunner& runner,
                                               net::ShutdownReason reason);
  void HandleGameReceived(const std::vector<int>& gamesIndex);
  void OnGameCanStartHandler();
  void OnUpdateScoreHandler(int gameCounter, int gameScore);
  void HandleOpponentFinished(int finalScore);
  void HandleOpponentName(const std::string& opponentName);

 protected:
  void AwakeInstance() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroyInstance() override;

 private:
  void UpdateLogUI(const std::string& message);
  void SubscribeRelay(PlayerEventHandler& relay);
  void SubscribeMessages();
  void UnsubscribeAll();
  // The client waits for the match message object, but never past the session it waits in.
  engine::Task<void> WaitForMatchObject(std::uint64_t session);
  void SendPlayerName();
  void Watchdog();

  // The engine objects that stand for networked objects: made at spawn, gone at despawn.
  void MirrorSpawned(net::SessionRunner& runner, net::NetworkObject& object);
  void MirrorDespawned(net::NetworkObject& object);
  void MirrorCall(net::NetworkObject& object, const std::string& rpc, const std::string& text);
  void MirrorTextChanged(net::NetworkObject& object, const std::string& name);
  void DestroyMirrors();
  bool CarriesGamesData(const std::string& templateName) const;

  std::unique_ptr<net::SessionRunner> sessionRunner_;
  // Counts sessions: a wait that began in an earlier one ends when it sees another number.
  std::uint64_t session_ = 0;
  std::vector<std::function<void()>> relayUndo_;
  std::vector<std::function<void()>> messageUndo_;
  std::map<net::NetworkId, engine::Handle<engine::GameObject>> mirrors_;
};

// Resets the connector on its first frame, without waiting: on the screens that must leave no
// session behind.
class NexaDestroyer final : public engine::Behaviour {
 protected:
  void Awake() override;
  void Start() override;
};
