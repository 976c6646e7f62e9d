#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/network_object.h"
#include "net/pending.h"
#include "net/protocol.h"
#include "net/reasons.h"
#include "net/session_callbacks.h"
#include "net/transport.h"
#include "net/types.h"

namespace net {

// What runners are made from: the server to meet at and the objects that can be spawned.
struct RunnerTemplate {
  std::string serverHost = "127.0.0.1";
  std::uint16_t serverPort = 7777;
  std::chrono::milliseconds connectTimeout{5000};   // to reach the server and get a start result
  std::chrono::milliseconds shutdownTimeout{1000};  // for the server to acknowledge a leave
  // A server silent this long counts as gone (ENet's own wait is up to 30 s, longer than a round).
  std::chrono::milliseconds linkTimeout{5000};
  std::vector<ObjectTemplate> objects;
};

enum class GameMode { AUTO_HOST_OR_CLIENT };

struct StartGameArgs {
  GameMode gameMode = GameMode::AUTO_HOST_OR_CLIENT;
  std::string sessionName;  // empty: any session whose properties match
  int playerCount = 2;
  SessionProperties sessionProperties;
  std::string lobby;  // empty: the default lobby
};

struct StartGameResult {
  bool ok = false;
  ShutdownReason shutdownReason = ShutdownReason::OK;  // why not, when !ok
};

// One peer's part in one session of tallino-server. Pumped by Poll() from the main loop: no
// thread of its own, every callback and completion happens inside a call of the owner's. Start
// it once; after its shutdown make a new runner for the next session.
class SessionRunner {
 public:
  explicit SessionRunner(RunnerTemplate runnerTemplate);
  ~SessionRunner();  // leaves at once, without waiting for the server
  SessionRunner(const SessionRunner&) = delete;
  SessionRunner& operator=(const SessionRunner&) = delete;

  // Targets are held weakly: one that no longer exists is not called.
  void AddCallbacks(std::weak_ptr<SessionCallbacks> target);
  void RemoveCallbacks(const std::shared_ptr<SessionCallbacks>& target);

  // Connects and asks for a session. Completes with ok once this peer is host or client, or with
  // the reason it cannot be (the runner has then shut down). A second call fails at once.
  Pending<StartGameResult> StartGame(const StartGameArgs& args);
  // Instead of a start: connects, asks how many players wait in open, visible sessions of the
  // lobby carrying each of `queries`, and ends. Completes with the counts in the queries' order,
  // or empty when the server could not be reached or refused (within the connect time-out).
  Pending<std::vector<std::uint32_t>> ProbeWaiting(std::vector<SessionProperties> queries,
                                                   const std::string& lobby = "");
  // Services the link and delivers what arrived. Call once a frame.
  void Poll();

  // From a successful start until the shutdown (own, the server's, or a lost link).
  bool IsRunning() const { return state_ == State::RUNNING; }
  bool IsServer() const { return IsRunning() && local_.IsValid() && local_ == hostPlayer_; }
  const std::string& SessionName() const { return sessionName_; }
  // The session's identity as the server gave it: unlike its name, never another session's.
  const std::string& SessionId() const { return sessionId_; }
  const std::vector<PlayerRef>& ActivePlayers() const { return players_; }
  PlayerRef LocalPlayer() const { return local_; }
  PlayerRef HostPlayer() const { return hostPlayer_; }
  bool IsOpen() const { return open_; }
  bool IsVisible() const { return visible_; }

  // Host only (false otherwise): a closed session takes no one, a hidden one is not matched.
  bool SetOpen(bool open);
  bool SetVisible(bool visible);

  // Host only: spawns a template registered in the runner's template, with `inputAuthority` (an
  // active player, or none). Empty on refusal, with a log line and OnRefused.
  std::weak_ptr<NetworkObject> Spawn(std::string_view templateName, PlayerRef inputAuthority);
  // Host only. False when this peer may not or there is no such object.
  bool Despawn(NetworkId id);
  // The networked objects this peer knows, in spawn order.
  std::vector<std::weak_ptr<NetworkObject>> Objects() const;
  std::weak_ptr<NetworkObject> FindObject(NetworkId id) const;

  // Asks how many players wait in open, visible sessions of the lobby carrying `properties`;
  // the answer comes through OnWaitingCount. False when not running.
  bool RequestWaitingCount(const SessionProperties& properties, const std::string& lobby = "");

  // Leaves the session. Completes when the server has acknowledged (or the wait timed out) with
  // the reason given here; OnShutdown comes just before. Completes at once when idle or already
  // down, with the reason the runner stopped for.
  Pending<ShutdownReason> Shutdown(ShutdownReason reason = ShutdownReason::OK);
  bool IsShutdownComplete() const { return state_ == State::SHUT_DOWN; }

  // For NetworkObject.
  RpcResult SendRpc(NetworkObject& object, std::string_view rpc, std::string_view text);
  void SendText(NetworkObject& object, std::size_t index, std::string value);

 private:
  enum class State { IDLE, CONNECTING, STARTING, RUNNING, SHUTTING_DOWN, SHUT_DOWN };
  using Clock = std::chrono::steady_clock;

  template <class F>
  void Notify(F&& call) {
    // A copy: a target may add or remove targets while it is called.
    const auto targets = targets_;
    for (const auto& weak : targets) {
      if (auto target = weak.lock()) call(*target);
    }
  }
  void Send(const Message& message);
  void HandlePacket(const std::uint8_t* data, std::size_t size);
  void Handle(const Message& message);
  void HandleStartResult(const StartResult& result);
  void HandleRedirect(const Redirect& redirect);
  void HandleMove(const Move& move);
  void HandleSpawned(const Spawned& spawned);
  void HandleRpc(const RpcDelivered& rpc);
  void HandleText(const TextChanged& text);
  void RemoveObject(NetworkId id);
  void NotifyLocalChanges();
  void OnLinkUp();
  void OnLinkDown();
  void NotifyConnectFailed(ShutdownReason reason);
  void Refuse(NoticeCode code, const std::string& detail);
  // Opens the link to the template's server: CONNECTING until OnLinkUp, or finished.
  void Connect();
  // Ends the runner: drops the link now, completes what waits, tells the targets.
  void Finish(ShutdownReason reason);
  void CheckDeadlines();

  RunnerTemplate template_;
  // The server asked now: the template's, until one sends this peer to another (Redirect) or to
  // another port of its own (Move), with a ticket.
  std::string serverHost_;
  std::uint16_t serverPort_ = 0;
  std::string ticket_;
  int redirects_ = 0;
  // The link to the server while there is one.
  std::unique_ptr<Transport> link_;
  State state_ = State::IDLE;
  StartGameArgs args_;
  Clock::time_point deadline_{};
  std::vector<std::weak_ptr<SessionCallbacks>> targets_;
  Pending<StartGameResult> startResult_;
  // A probe instead of a start: its queries, the counts answered so far, its completion.
  bool probing_ = false;
  std::vector<SessionProperties> probes_;
  std::string probeLobby_;
  std::vector<std::uint32_t> probeCounts_;
  Pending<std::vector<std::uint32_t>> probeResult_;
  Pending<ShutdownReason> shutdownResult_;
  ShutdownReason stopReason_ = ShutdownReason::OK;
  bool linkUp_ = false;
  bool greeted_ = false;  // welcomed once, whatever port the start moved to
  // When the server was last heard, by the count of datagrams the host had received then.
  Clock::time_point heardAt_{};
  std::uint64_t datagramsHeard_ = 0;

  std::string sessionName_;
  std::string sessionId_;
  std::vector<PlayerRef> players_;
  PlayerRef local_;
  PlayerRef hostPlayer_;
  bool open_ = true;
  bool visible_ = true;
  NetworkId nextId_ = 1;
  std::map<NetworkId, std::shared_ptr<NetworkObject>> objects_;
  std::vector<NetworkId> spawnOrder_;
  std::vector<std::pair<NetworkId, std::string>> localChanges_;  // texts this peer wrote
};

}  // namespace net
