#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/enet_library.h"
#include "net/protocol.h"
#include "server/matchmaker.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/session.h"
#include "server/websocket_listener.h"

struct _ENetEvent;
struct _ENetHost;
struct _ENetPeer;

namespace server {

// The realtime session service: one ENet host and, with --ws-port, a WebSocket listener for
// browsers, on one thread. It matches StartGame requests, relays remote calls and replicated texts
// within a session and is the one that checks them, the same way whichever door a peer came by.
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
  // A start may carry a seat claim, the text property net::SEAT_TICKET_PROPERTY: it takes no
  // part in matching, and goes to this watcher with the seat it got. The relay reads nothing
  // into it.
  using SeatWatcher = std::function<void(std::uint64_t session, const std::string& name,
                                         std::int32_t player, const std::string& ticket)>;
  void WatchSeated(SeatWatcher watcher) { seatWatcher_ = std::move(watcher); }

  // The WebSocket listener's port; 0 without one.
  std::uint16_t WebSocketPort() const;
  // Serves until `stop` reads true, then tells every peer and lets them go. Once `drain` reads
  // true it takes no new session and ends those still waiting for players; running matches go
  // on to their end or the drain time-out, then it stops as for `stop`.
  void Run(const std::atomic<bool>& stop);
  void Run(const std::atomic<bool>& stop, const std::atomic<bool>& drain);

 private:
  using Clock = std::chrono::steady_clock;
  struct Peer {
    PeerKey peer = nullptr;
    std::string address;
    std::uint32_t host = 0;  // the IP address, as ENet keeps it
    bool welcomed = false;
    SessionId session = 0;
    std::int32_t player = 0;
    double tokens = 0;
    Clock::time_point refill;
    Clock::time_point lastMessage;
    Clock::time_point connected;
    std::uint32_t dropped = 0;  // messages dropped by the rate limit since the last accepted
    // Messages received and dropped since the window began: a steady flood shows as a share.
    std::uint32_t windowReceived = 0;
    std::uint32_t windowDropped = 0;
    Clock::time_point windowStart;
    bool leaving = false;
  };
  // What one IP address holds now.
  struct AddressUse {
    std::size_t peers = 0;
    std::size_t hellos = 0;  // connected, no hello yet
    std::size_t sessions = 0;
  };
  // Connect attempts one IP address may still make.
  struct ConnectBucket {
    double tokens = 0;
    Clock::time_point refill;
  };

  // ENet hands every datagram here first; a connect attempt over its address's limits is
  // dropped before ENet gives it a slot.
  static int Intercept(_ENetHost* host, _ENetEvent* event);
  bool AdmitDatagram(std::uint32_t host, const std::uint8_t* data, std::size_t size);
  void ForgetAddress(std::uint32_t host);

  void Service(std::chrono::milliseconds wait);
  void ServiceWebSockets();
  void BeginDrain();
  // Ends the sessions that wait for players rather than play: a drain keeps only matches.
  void EndWaitingSessions();
  void OnConnect(_ENetPeer* enetPeer);
  // A peer of either door: `address` for the log.
  Peer& AddPeer(PeerKey key, std::string address, std::uint32_t host);
  void OnDisconnect(PeerKey key);
  void OnReceive(PeerKey key, const std::uint8_t* data, std::size_t size);
  bool TakeToken(Peer& peer);
  void Dispatch(Peer& peer, const net::Message& message);
  void CheckTimeouts();
  void CountTraffic();
  // A message forwarded to one peer; its time in the server is observed once it is flushed.
  void Relayed();
  void ObserveRelays();
  void PublishGauges();

  // Sends `reason`, then lets the peer go once it has left; one log line says why.
  void SendAway(Peer& peer, net::ShutdownReason reason, const std::string& why);
  void Breach(Peer& peer, const std::string& why);
  void Refuse(Peer& peer, net::NoticeCode code, const std::string& why);
  void Send(PeerKey key, const net::Message& message);
  // Lets the peer go once what was queued for it has left.
  void LetGo(PeerKey key);

  // Sessions (server_session.cpp).
  void StartGame(Peer& peer, const net::StartGame& request);
  void Join(Peer& peer, Session& session);
  // Hands the seat the peer got, with the seat claim it came with, to the seat watcher.
  void Seated(Peer& peer, const std::string& ticket);
  Session* CreateSession(SessionId id, const SeatRequest& request);
  // A name for a session started without one: unique among every server's.
  std::string MakeSessionName();
  void Leave(Peer& peer);
  void EndSession(Session& session, net::ShutdownReason reason);
  // Tells the directory, about every second, which sessions this server still runs.
  void KeepListings();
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
  bool draining_ = false;
  std::unique_ptr<WebSocketListener> webSockets_;
  std::unordered_map<PeerKey, Peer> peers_;
  std::unordered_map<std::uint32_t, AddressUse> addresses_;
  std::unordered_map<std::uint32_t, ConnectBucket> connectBuckets_;
  std::map<SessionId, Session> sessions_;
  std::uint64_t nextName_ = 1;
  std::uint64_t nameSalt_ = 0;
  Clock::time_point lastCheck_{};
  Clock::time_point taken_{};  // when the messages being handled were taken off their socket
  std::vector<Clock::time_point> relaying_;  // when each forward not yet flushed was taken
  Clock::time_point lastKeep_{};
  RelayWatcher watcher_;
  SeatWatcher seatWatcher_;
};

}  // namespace server
