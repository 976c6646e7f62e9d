#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "net/enet_library.h"
#include "net/protocol.h"
#include "server/matchmaker.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/session.h"

struct _ENetHost;
struct _ENetPeer;

namespace server {

// The realtime session service: one ENet host, one thread. It matches StartGame requests,
// relays remote calls and replicated texts within a session and is the one that checks them.
class Server {
 public:
  Server(const Options& options, Matchmaker& matchmaker, Metrics& metrics);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the port; false with a reason when it cannot.
  bool Open(std::string& error);
  std::uint16_t Port() const;
  // Every remote call the server relays, as its session's number and name, the sending player
  // and the text. The relay reads nothing into the text; a watcher may. Set before Run.
  using RelayWatcher = std::function<void(std::uint64_t session, const std::string& name,
                                          std::int32_t player, const std::string& text)>;
  void WatchRelayed(RelayWatcher watcher) { watcher_ = std::move(watcher); }

  // Serves until `stop` reads true, then tells every peer and lets them go.
  void Run(const std::atomic<bool>& stop);

 private:
  using Clock = std::chrono::steady_clock;
  struct Peer {
    _ENetPeer* peer = nullptr;
    std::string address;
    bool welcomed = false;
    SessionId session = 0;
    std::int32_t player = 0;
    double tokens = 0;
    Clock::time_point refill;
    Clock::time_point lastMessage;
    Clock::time_point connected;
    std::uint32_t dropped = 0;  // messages dropped by the rate limit since the last accepted
    bool leaving = false;
  };

  void Service(std::chrono::milliseconds wait);
  void OnConnect(_ENetPeer* enetPeer);
  void OnDisconnect(_ENetPeer* enetPeer);
  void OnReceive(_ENetPeer* enetPeer, const std::uint8_t* data, std::size_t size);
  bool TakeToken(Peer& peer);
  void Dispatch(Peer& peer, const net::Message& message);
  void CheckTimeouts();
  void CountTraffic();
  void PublishGauges();

  // Sends `reason`, then lets the peer go once it has left; one log line says why.
  void SendAway(Peer& peer, net::ShutdownReason reason, const std::string& why);
  void Breach(Peer& peer, const std::string& why);
  void Refuse(Peer& peer, net::NoticeCode code, const std::string& why);
  void Send(_ENetPeer* enetPeer, const net::Message& message);

  // Sessions (server_session.cpp).
  void StartGame(Peer& peer, const net::StartGame& request);
  void Join(Peer& peer, Session& session);
  Session* CreateSession(const net::StartGame& request, const net::SessionProperties& properties);
  void Leave(Peer& peer);
  void EndSession(Session& session, net::ShutdownReason reason);
  void Publish(Session& session);
  Session* SessionOf(Peer& peer);
  void SetFlags(Peer& peer, const net::SetSessionFlags& flags);
  void Spawn(Peer& peer, const net::Spawn& spawn);
  void Despawn(Peer& peer, const net::Despawn& despawn);
  void Rpc(Peer& peer, const net::Rpc& rpc);
  void SetText(Peer& peer, const net::SetText& text);
  void QueryWaiting(Peer& peer, const net::QueryWaiting& query);
  // Sends to every seat of the session but `except`; counts each as relayed.
  void Broadcast(Session& session, const net::Message& message, std::int32_t except);

  Options options_;
  Matchmaker& matchmaker_;
  Metrics& metrics_;
  net::EnetLibrary enet_;
  _ENetHost* host_ = nullptr;
  bool stopping_ = false;
  std::unordered_map<_ENetPeer*, Peer> peers_;
  std::map<SessionId, Session> sessions_;
  SessionId nextSession_ = 1;
  std::uint64_t nameSalt_ = 0;
  Clock::time_point lastCheck_{};
  RelayWatcher watcher_;
};

}  // namespace server
