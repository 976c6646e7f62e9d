/*
 * Runs one match session at a time and turns what arrives over it into calls on the game. Update
 * polls the runner, whose events come through a PlayerEventHandler. Each networked object gets a
 * local mirror GameObject, and the mirror's NexaRPCManager receives the remote calls; that class's
 * static events are handled here and passed to MultiplayerManager or GameManager. StartGame and
 * ResetInstanceAsync both raise session_, so a coroutine still waiting from an earlier session can
 * see that it is over. A reset must finish between two starts, because StartGame adds its
 * subscriptions to those already held.
 */
#include "multiplayer/nexa_connector.h"

#include <nlohmann/json.hpp>

#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/time.h"
#include "engine/log.h"
#include "multiplayer/lumo_game_data_sync.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/nexa_rpc_manager.h"
#include "multiplayer/player_event_handler.h"
#include "net/log.h"
#include "services/gpg_manager.h"

namespace {

// Subscribes `handler` to `event` and keeps the way to take it off again.
template <class Event, class Handler>
void Keep(std::vector<std::function<void()>>& undo, Event& event, Handler handler) {
  // The undo step holds a reference to the event, so it may only run while the event still exists;
  // UnsubscribeAll keeps to that.
  auto id = event.Add(std::move(handler));
  undo.push_back([&event, id] { event.Remove(id); });
}

}  // namespace

void NexaConnector::AwakeInstance() {
  engine::Time::Current().targetFrameRate = 60;
  // The session layer's own lines go to the engine log as they are, without the game's prefix.
  net::SetLogSink([](net::LogLevel level, std::string_view line) {
    if (level == net::LogLevel::INFO) engine::Log::Info(line);
    if (level == net::LogLevel::WARNING) engine::Log::Warning(line);
    if (level == net::LogLevel::ERROR) engine::Log::Error(line);
  });
}

void NexaConnector::OnDestroyInstance() {
  UnsubscribeAll();
  DestroyMirrors();
}

void NexaConnector::Update() {
  // StartGame and ResetInstanceAsync wait for their pending results without polling, so they count
  // on this call to move the runner on.
  if (sessionRunner_) sessionRunner_->Poll();
}

void NexaConnector::FixedUpdate() {
  Watchdog();
}

// Catches a started session whose runner has stopped or gone. With a runner still held only
// OnOpponentLeft is raised, as the relay's Shutdown handler reports a lost server; with none, both
// events are raised. Clearing networkStarted keeps the next step from reporting again.
void NexaConnector::Watchdog() {
  if (!networkStarted || (sessionRunner_ && sessionRunner_->IsRunning())) return;
  engine::Log::Info("Server down or connection lost");
  if (sessionRunner_) {
    OnDisconnectedFromServerAsync(*sessionRunner_);
  } else {
    Logger::Log("NexaConnector.OnDisconnectedFromServerAsync");
    OnServerGone.Raise();
    OnOpponentLeft.Raise();
  }
  networkStarted = false;
}

engine::Task<bool> NexaConnector::StartGame(bool joinRandomRoom,
                                            net::SessionProperties sessionProperties, int players,
                                            std::string roomName) {
  Logger::Log("NexaConnector.StartGame");
  resetDone = false;
  lastFailure.reset();
  playerCount = players;
  // The local copy lets the wait below tell this start from a later one, since a reset or another
  // StartGame raises session_.
  std::uint64_t session = ++session_;
  sessionRunner_ = std::make_unique<net::SessionRunner>(sessionRunnerTemplate);
  Logger::Log("NexaConnector.StartGame sessionRunner instantiated");
  Logger::Log("NexaConnector.StartGame server " + sessionRunnerTemplate.serverHost + ":" +
              std::to_string(sessionRunnerTemplate.serverPort));
  net::StartGameArgs args;
  args.gameMode = net::GameMode::AUTO_HOST_OR_CLIENT;
  args.sessionName = joinRandomRoom ? std::string() : roomName;
  args.sessionProperties = std::move(sessionProperties);
  args.playerCount = players;
  Logger::Log("NexaConnector.StartGame SessionArgs compiled");

  // A live handler is reused wherever it sits; only without one does the connector add its own.
  // Its events are subscribed before the runner starts, so a player joining during the start is
  // not missed.
  PlayerEventHandler* relay = engine::FindObjectOfType<PlayerEventHandler>();
  if (relay == nullptr) relay = &gameObject().AddComponent<PlayerEventHandler>();
  playerEventHandler = relay->HandleAs<PlayerEventHandler>();
  SubscribeRelay(*relay);
  sessionRunner_->AddCallbacks(relay->Callbacks());
  SubscribeMessages();
  Logger::Log("NexaConnector.StartGame handler managed");
  Logger::Log("NexaConnector.StartGame calling sessionRunner.StartGame");
  net::Pending<net::StartGameResult> started = sessionRunner_->StartGame(args);
  while (!started.IsDone()) {
    // A reset while waiting replaced the runner: this start is over.
    if (session != session_) co_return false;
    co_await engine::NextFrameAsync();
  }
  Logger::Log("NexaConnector.StartGame sessionRunner.StartGame called");
  const net::StartGameResult& result = started.Value();
  if (!result.ok) {
    Logger::Log(std::string("NexaConnector StartGame error: ") +
                net::ToString(result.shutdownReason));
    // Kept for the caller, since false alone could also mean a start dropped by a reset, which
    // records no reason.
    lastFailure = result.shutdownReason;
    co_return false;
  }
  Logger::Log(std::string("NexaConnector StartGame started successfully! This is the ") +
              (sessionRunner_->IsServer() ? "Server" : "Client") + ", Room " +
              sessionRunner_->SessionName());
  networkStarted = true;
  co_return true;
}

engine::Task<std::vector<std::uint32_t>> NexaConnector::ProbeRoom(std::string roomName) {
  Logger::Log("NexaConnector.ProbeRoom '" + roomName + "'");
  // The probe is a runner of its own, so sessionRunner_ and session_ stay as they are.
  net::SessionRunner probe(sessionRunnerTemplate);
  std::vector<net::SessionProperties> queries;
  // One query for each level from 0 to 2, all for the same room: "abc" gives (0, abc), (1, abc)
  // and (2, abc).
  for (int level = 0; level < 3; ++level) {
    queries.push_back(
        {{"Level", net::SessionProperty(level)}, {"Room", net::SessionProperty(roomName)}});
  }
  net::Pending<std::vector<std::uint32_t>> counts = probe.ProbeWaiting(std::move(queries));
  while (!counts.IsDone()) {
    // Update polls only sessionRunner_, so this loop has to poll the probe itself or the counts
    // would not arrive.
    probe.Poll();
    co_await engine::NextFrameAsync();
  }
  co_return counts.Value();
}

void NexaConnector::SubscribeRelay(PlayerEventHandler& relay) {
  auto& undo = relayUndo_;
  Keep(undo, relay.PlayerJoined,
       [this](net::SessionRunner& r, net::PlayerRef p) { OnPlayerJoinedAsync(r, p); });
  Keep(undo, relay.PlayerLeft,
       [this](net::SessionRunner& r, net::PlayerRef p) { OnPlayerLeftAsync(r, p); });
  Keep(undo, relay.DisconnectedFromServer,
       [this](net::SessionRunner& r) { OnDisconnectedFromServerAsync(r); });
  Keep(undo, relay.DisconnectedFromServerWithReason,
       [this](net::SessionRunner& r, net::ShutdownReason why) {
         OnDisconnectedFromServerWithReasonAsync(r, why);
       });
  // What stands behind the match message object: its spawn, its calls, its texts.
  Keep(undo, relay.ObjectSpawned,
       [this](net::SessionRunner& r, net::NetworkObject& o) { MirrorSpawned(r, o); });
  Keep(undo, relay.ObjectDespawned,
       [this](net::SessionRunner&, net::NetworkObject& o) { MirrorDespawned(o); });
  Keep(undo, relay.RemoteCall,
       [this](net::SessionRunner&, net::NetworkObject& o, const std::string& rpc, net::PlayerRef,
              const std::string& text) { MirrorCall(o, rpc, text); });
  Keep(undo, relay.TextChanged,
       [this](net::SessionRunner&, net::NetworkObject& o, const std::string& name) {
         MirrorTextChanged(o, name);
       });
  Keep(undo, relay.WaitingCount,
       [this](net::SessionRunner&, std::uint32_t count) { OnWaitingCount.Raise(count); });
  // A start that fails before networkStarted is set raises nothing here; StartGame reports it
  // through its result. The mirrors go in either case, as the objects they stand for end with the
  // session.
  Keep(undo, relay.Shutdown, [this](net::SessionRunner&, net::ShutdownReason reason) {
    // A started session that ends for any reason but our own or its host's lost the server.
    bool gone = networkStarted && reason != net::ShutdownReason::OK &&
                reason != net::ShutdownReason::HOST_LEFT;
    DestroyMirrors();
    if (gone) OnServerGone.Raise();
  });
}

// These events are static members of NexaRPCManager, so they can be subscribed before a match
// object has spawned, and they stay subscribed until UnsubscribeAll takes them off.
void NexaConnector::SubscribeMessages() {
  auto& undo = messageUndo_;
  Keep(undo, NexaRPCManager::OnGameReceived,
       [this](const std::vector<int>& games) { HandleGameReceived(games); });
  Keep(undo, NexaRPCManager::OnGameCanStart, [this] { OnGameCanStartHandler(); });
  Keep(undo, NexaRPCManager::OnUpdateScore,
       [this](int counter, int score) { OnUpdateScoreHandler(counter, score); });
  Keep(undo, NexaRPCManager::OnOpponentFinished,
       [this](int score) { HandleOpponentFinished(score); });
  Keep(undo, NexaRPCManager::OnOpponentName,
       [this](const std::string& name) { HandleOpponentName(name); });
  Keep(undo, NexaRPCManager::OnOpponentRematch, [] {
    Logger::Log("NexaConnector the opponent asks for a rematch");
    MultiplayerManager::Instance().OpponentAskedRematch();
  });
}

// Moving each list out first leaves the members empty, so a second call, such as a destroy after a
// reset, does nothing.
void NexaConnector::UnsubscribeAll() {
  // The relay's events go with the relay: only a live one is touched.
  auto relayUndo = std::move(relayUndo_);
  relayUndo_.clear();
  if (playerEventHandler) {
    for (auto& step : relayUndo) step();
  }
  auto messageUndo = std::move(messageUndo_);
  messageUndo_.clear();
  for (auto& step : messageUndo) step();
}

// Ends the session and cleans up for the next StartGame. The steps after the shutdown remove
// subscriptions whoever made them, so a new start must wait for resetDone. Without a runner only
// the cleanup runs.
engine::Task<void> NexaConnector::ResetInstanceAsync() {
  // Raised first, so that a StartGame or WaitForMatchObject still waiting gives up at its next
  // check instead of working on the runner being stopped.
  ++session_;
  if (net::SessionRunner* runner = sessionRunner_.get()) {
    for (const auto& weak : runner->Objects()) {
      if (auto object = weak.lock()) runner->Despawn(object->Id());
    }
    net::Pending<net::ShutdownReason> down = runner->Shutdown(net::ShutdownReason::OK);
    while (!down.IsDone()) co_await engine::NextFrameAsync();
    // A second reset may have run meanwhile: only the runner this one stopped goes.
    if (sessionRunner_.get() == runner) sessionRunner_.reset();
    DestroyMirrors();
    Logger::Log("NexaConnector: SessionRunner shutdown completed.");
  }
  UnsubscribeAll();
  NexaRPCManager::CustomDestroy();
  // Drops every listener of these three events: a screen has to subscribe again after a reset.
  // OnWaitingCount keeps its listeners.
  OnGameCanStart.Clear();
  OnOpponentLeft.Clear();
  OnServerGone.Clear();
  lastFailure.reset();
  Logger::Log("NexaConnector has been fully reset.");
  // Set last, so a caller waiting for it after a StartGame, which clears it, finds the cleanup
  // complete.
  resetDone = true;
}

// Goes on only when the room is exactly full: with playerCount 2, a call with one active player
// just shows the waiting text. In a full room the client waits for the match object and the host
// spawns it.
void NexaConnector::OnPlayerJoinedAsync(net::SessionRunner& runner, net::PlayerRef player) {
  auto active = static_cast<int>(runner.ActivePlayers().size());
  bool host = runner.IsServer();
  Logger::Log("NexaConnector.OnPlayerJoin, room has " + std::to_string(active) +
              " players (needed " + std::to_string(playerCount) + "), this is " +
              (host ? "" : "NOT") + " the server");
  if (active != playerCount) {
    UpdateLogUI("Room created, waiting player...");
    Logger::Log("NexaConnector.OnPlayerJoined has nothing to do");
    return;
  }
  Logger::Log("NexaConnector.OnPlayerJoined CheckRoomIsReady, room is full!");
  if (!host) {
    UpdateLogUI("Joining room..");
    Logger::Log(
        "NexaConnector.OnPlayerJoined CheckRoomIsReady, check if network object has been "
        "spawned...");
    WaitForMatchObject(session_).TieTo(HandleAs<NexaConnector>()).Forget();
    return;
  }
  // Only another player's join spawns, and only while no object exists, so a repeated call makes
  // no second one. The session is closed and hidden before the spawn to keep further players out.
  if (!NexaRPCManager::HasSpawned() && player != runner.LocalPlayer()) {
    UpdateLogUI("PLAyER JOINED!");
    runner.SetOpen(false);
    runner.SetVisible(false);
    runner.Spawn(nexaRPCManagerTemplate, player);
  }
  SendPlayerName();
}

// Checks each frame on a client until the match object has appeared. It gives up when session_ has
// moved on or the runner is gone or stopped, as the object can then no longer come.
engine::Task<void> NexaConnector::WaitForMatchObject(std::uint64_t session) {
  while (!NexaRPCManager::HasSpawned()) {
    if (session != session_ || !sessionRunner_ || !sessionRunner_->IsRunning()) {
      Logger::Log("NexaConnector.OnPlayerJoined CheckRoomIsReady, the session ended first");
      co_return;
    }
    co_await engine::NextFrameAsync();
  }
  // A reset clears the flag; a later session's object must not answer this wait.
  if (session != session_) co_return;
  Logger::Log("NexaConnector.OnPlayerJoined CheckRoomIsReady, network object spawned!");
  if (auto* rpc = engine::FindObjectOfType<NexaRPCManager>()) rpc->SendClientReady();
  SendPlayerName();
}

void NexaConnector::SendPlayerName() {
  if (auto* rpc = engine::FindObjectOfType<NexaRPCManager>()) {
    rpc->SendPlayerName(GPGManager::Instance().PlayerName());
  }
}

// Raises the same event as both disconnect handlers, so a listener cannot tell a player's leaving
// from a lost link by it. One loss can raise it twice, from the relay and then from Watchdog.
void NexaConnector::OnPlayerLeftAsync(net::SessionRunner& runner, net::PlayerRef) {
  Logger::Log("NexaConnector.OnPlayerLeft, room has " +
              std::to_string(runner.ActivePlayers().size()) + " players now");
  OnOpponentLeft.Raise();
}

void NexaConnector::OnDisconnectedFromServerAsync(net::SessionRunner&) {
  Logger::Log("NexaConnector.OnDisconnectedFromServerAsync");
  OnOpponentLeft.Raise();
}

void NexaConnector::OnDisconnectedFromServerWithReasonAsync(net::SessionRunner&,
                                                            net::ShutdownReason reason) {
  Logger::Log(std::string("NexaConnector.OnDisconnectedFromServerWithReasonAsync ") +
              net::ToString(reason));
  OnOpponentLeft.Raise();
}

void NexaConnector::HandleGameReceived(const std::vector<int>& gamesIndex) {
  Logger::Log("NexaConnector OnGameReceived: " + nlohmann::json(gamesIndex).dump());
  GameManager& session = GameManager::Instance();
  // The games are set before the event is raised, so a listener can open the play screen with them
  // in place.
  session.SetGames(session.LoadGames(gamesIndex));
  OnGameCanStart.Raise();
}

// Unlike HandleGameReceived this sets no games, so they have to be in GameManager already when the
// event is raised.
void NexaConnector::OnGameCanStartHandler() {
  Logger::Log("NexaConnector OnGameCanStart");
  OnGameCanStart.Raise();
}

void NexaConnector::OnUpdateScoreHandler(int gameCounter, int gameScore) {
  Logger::Log("NexaConnector OnUpdateScore: " + std::to_string(gameCounter) + ", " +
              std::to_string(gameScore));
  MultiplayerManager::Instance().UpdateOpponentScore(gameCounter, gameScore);
}

void NexaConnector::HandleOpponentFinished(int finalScore) {
  Logger::Log("NexaConnector OnOpponentFinished: " + std::to_string(finalScore));
  MultiplayerManager::Instance().OpponentFinished(finalScore);
}

void NexaConnector::HandleOpponentName(const std::string& opponentName) {
  Logger::Log("NexaConnector HandleOpponentName: " + opponentName);
  MultiplayerManager::Instance().SetOpponentName(opponentName);
}

// Returns false without a live NexaRPCManager, otherwise that object's own answer.
// SendGameFinished and SendRematch give no such sign and do nothing without the object.
bool NexaConnector::SendMatchScore(int gameCounter, int gameScore) {
  Logger::Log("NexaConnector.SendMatchScore " + std::to_string(gameCounter) + ", " +
              std::to_string(gameScore));
  auto* rpc = engine::FindObjectOfType<NexaRPCManager>();
  if (rpc == nullptr) {
    Logger::LogWarning("NexaConnector CAN'T find NexaRPCManager");
    return false;
  }
  return rpc->SendMatchScore(gameCounter, gameScore);
}

void NexaConnector::SendGameFinished(int finalScore) {
  if (auto* rpc = engine::FindObjectOfType<NexaRPCManager>()) rpc->GameFinished(finalScore);
}

void NexaConnector::SendRematch() {
  if (auto* rpc = engine::FindObjectOfType<NexaRPCManager>()) rpc->SendRematch();
}

// The count itself arrives later, through the relay's WaitingCount and then OnWaitingCount; the
// return value only concerns the request. Without a running session nothing is asked.
bool NexaConnector::RequestWaitingCount(int level) {
  if (!sessionRunner_ || !sessionRunner_->IsRunning()) return false;
  return sessionRunner_->RequestWaitingCount({{"Level", net::SessionProperty(level)}});
}

void NexaConnector::UpdateLogUI(const std::string& message) {
  // Looks the manager up again once the kept handle is empty. MultiplayerManager::Instance() would
  // create a manager when none is live; with this lookup the text is dropped instead.
  if (!multiplayerManager) {
    multiplayerManager =
        engine::Handle<MultiplayerManager>(engine::FindObjectOfType<MultiplayerManager>());
  }
  if (MultiplayerManager* manager = multiplayerManager.Get()) manager->UpdateLogUI(message);
}

bool NexaConnector::CarriesGamesData(const std::string& templateName) const {
  for (const auto& declared : sessionRunnerTemplate.objects) {
    if (declared.name != templateName) continue;
    for (const auto& text : declared.texts) {
      if (text.owner == LumoGameDataSync::OWNER) return true;
    }
  }
  return false;
}

// Builds the local object that receives a networked object's calls and texts. It survives scene
// changes, and its components get only a weak pointer, which does not keep the networked object
// alive. A template can get both components or neither.
void NexaConnector::MirrorSpawned(net::SessionRunner& runner, net::NetworkObject& object) {
  std::weak_ptr<net::NetworkObject> networked = runner.FindObject(object.Id());
  engine::GameObject& mirror = engine::GameObject::Create(object.TemplateName());
  engine::DontDestroyOnLoad(mirror);
  mirrors_[object.Id()] = mirror.GetHandle();
  if (object.TemplateName() == nexaRPCManagerTemplate) {
    mirror.AddComponent<NexaRPCManager>().Bind(networked);
  }
  if (CarriesGamesData(object.TemplateName())) {
    mirror.AddComponent<LumoGameDataSync>().Spawned(networked);
  }
}

void NexaConnector::MirrorDespawned(net::NetworkObject& object) {
  auto found = mirrors_.find(object.Id());
  if (found == mirrors_.end()) return;
  if (engine::GameObject* mirror = found->second.Get()) engine::Destroy(*mirror);
  mirrors_.erase(found);
}

void NexaConnector::MirrorCall(net::NetworkObject& object, const std::string& rpc,
                               const std::string& text) {
  auto found = mirrors_.find(object.Id());
  engine::GameObject* mirror = found != mirrors_.end() ? found->second.Get() : nullptr;
  if (mirror == nullptr) return;
  if (auto* messages = mirror->GetComponent<NexaRPCManager>()) messages->Receive(rpc, text);
}

void NexaConnector::MirrorTextChanged(net::NetworkObject& object, const std::string& name) {
  auto found = mirrors_.find(object.Id());
  engine::GameObject* mirror = found != mirrors_.end() ? found->second.Get() : nullptr;
  if (mirror == nullptr || name != LumoGameDataSync::PROPERTY) return;
  if (auto* sync = mirror->GetComponent<LumoGameDataSync>()) sync->GamesDataChanged();
}

// The map is emptied before the first destroy, so a despawn event arriving meanwhile finds no
// entry and cannot disturb the loop.
void NexaConnector::DestroyMirrors() {
  auto mirrors = std::move(mirrors_);
  mirrors_.clear();
  for (auto& [id, handle] : mirrors) {
    if (engine::GameObject* mirror = handle.Get()) engine::Destroy(*mirror);
  }
}

void NexaDestroyer::Awake() {
  Logger::Log("NexaDestroyer Awake");
}

void NexaDestroyer::Start() {
  Logger::Log("NexaDestroyer Start");
  // Ends the session when an object with this component starts; without a connector nothing
  // happens. The reset is not awaited, so the next StartGame has to wait for resetDone.
  if (NexaConnector* connector = NexaConnector::Instance()) {
    connector->ResetInstanceAsync().TieTo(connector->HandleAs<NexaConnector>()).Forget();
  }
}
