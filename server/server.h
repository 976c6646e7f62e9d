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
#include "server/listing_keeper.h"
#include "server/matchmaker.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/relay_shared.h"
#include "server/session.h"
#include "server/websocket_listener.h"

struct _ENetEvent;
struct _ENetHost;
struct _ENetPeer;

namespace server {

// The realtime session service: one ENet host and, with --ws-port, a WebSocket listener for
// browsers, on one thread. It matches StartGame requests, relays remote calls and replicated texts
// within a session and is the one that checks them, the same way whichever door a peer came by.
// Alone, it is the whole service; as one loop of a Relay, it runs the sessions homed on it and
// sends a start whose session lives on another loop there (Move).
class Server {
 public:
  Server(const Options& options, Matchmaker& matchmaker, Metrics& metrics);
  // Loop `index` of a relay whose loops share `shared`; the first one takes every new start.
  Server(const Options& options, RelayShared& shared, Metrics& metrics, std::size_t index);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the port; false with a reason when it cannot.
  bool Open(std::string& error);
  std::uint16_t Port() const;
  // Every remote call the server relays, as its session's identity (the one its players are
  // given), the sending player and the text. The relay reads nothing into the text; a watcher
  // may. Set before Run.
  using RelayWatcher =
      std::function<void(const std::string& session, std::int32_t player, std::string_view text)>;
  void WatchRelayed(RelayWatcher watcher) { watcher_ = std::move(watcher); }
  // A start may carry a seat claim, the text property net::SEAT_TICKET_PROPERTY: it takes no
  // part in matching, and goes to this watcher with the seat it got. The relay reads nothing
  // into it.
  using SeatWatcher = std::function<void(const std::string& session, std::int32_t player,
                                         const std::string& ticket)>;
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
    // Counts against its address and the server's peers; not once it has moved to another loop.
    bool counted = true;
  };

  // ENet hands every datagram here first; a connect attempt over its address's limits is
  // dropped before ENet gives it a slot.
  static int Intercept(_ENetHost* host, _ENetEvent* event);
  bool AdmitDatagram(std::uint32_t host, const std::uint8_t* data, std::size_t size);
  // Under shared_.addressesMutex.
  void ForgetAddress(std::uint32_t host);

  void Service(std::chrono::milliseconds wait);
  void ServiceWebSockets();
  void BeginDrain();
  // Sends the peer to the loop where its session lives, with the ticket of the seat it holds
  // there (none: it starts there as new); it no longer counts here.
  void MoveTo(Peer& peer, std::size_t loop, const std::string& ticket);
  // The loop the next new session goes to.
  std::size_t NextHome();
  // The heartbeat of the loop that last turned longest ago: a stuck loop stalls the whole.
  Clock::time_point OldestBeat() const;
  bool OtherLoopsRunning() const;
  LoopState& Self() { return shared_.loops[index_]; }
  // Ends the sessions that wait for players rather than play: a drain keeps only matches.
  void EndWaitingSessions();
  void OnConnect(_ENetPeer* enetPeer);
  // A peer of either door: `address` for the log.
  Peer& AddPeer(PeerKey key, std::string address, std::uint32_t host);
  void OnDisconnect(PeerKey key);
  void OnReceive(PeerKey key, const std::uint8_t* data, std::size_t size);
  void OnReceive(Peer& peer, const std::uint8_t* data, std::size_t size);
  bool TakeToken(Peer& peer);
  void Dispatch(Peer& peer, const net::Message& message);
  void CheckTimeouts();
  void CountTraffic();
  // A message forwarded to one peer; its time in the server is observed once it is flushed.
  void Relayed();
  void ObserveRelays();
  void PublishGauges();
  // ENet visits every slot of its host on each service and flush, in use or not: the slots past
  // the last one in use are kept out of its view (peerCount) but for a few free ones, and each
  // connect let in brings one more into view, so that a host sized for the most peers costs what
  // the peers it holds do. ENet gives a connect the first free slot and ignores datagrams for slots
  // out of view, of which none is in use.
  void FitSlotsInView();

  // Sends `reason`, then lets the peer go once it has left; one log line says why.
  void SendAway(Peer& peer, net::ShutdownReason reason, const std::string& why);
  void Breach(Peer& peer, const std::string& why);
  void Refuse(Peer& peer, net::NoticeCode code, const std::string& why);
  void Send(PeerKey key, const net::Message& message);
  void Send(PeerKey key, const std::vector<std::uint8_t>& bytes);
  // Lets the peer go once what was queued for it has left.
  void LetGo(PeerKey key);

  // Sessions (server_session.cpp).
  void StartGame(Peer& peer, const net::StartGame& request);
  void Join(Peer& peer, Session& session);
  // Seats the peer in session `id`, where it holds a seat: here, or by a Move to the loop that
  // runs it. False when no loop of this process runs it.
  bool TakeSeat(Peer& peer, SessionId id, const std::string& seatClaim);
  // Hands the seat the peer got, with the seat claim it came with, to the seat watcher.
  void Seated(Peer& peer, const std::string& ticket);
  // Counted against --max-sessions and the address's session limit by StartGame: the place is
  // given back as the start ends unless it created its session.
  Session* CreateSession(SessionId id, const SeatRequest& request);
  class SessionPlace {
   public:
    SessionPlace(Server& server, std::uint32_t host, const bool& created)
        : server_(server), host_(host), created_(created) {}
    ~SessionPlace();
    SessionPlace(const SessionPlace&) = delete;
    SessionPlace& operator=(const SessionPlace&) = delete;

   private:
    Server& server_;
    std::uint32_t host_;
    const bool& created_;
  };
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
  void Rpc(Peer& peer, const net::RpcView& rpc);
  void SetText(Peer& peer, const net::SetText& text);
  void QueryWaiting(Peer& peer, const net::QueryWaiting& query);
  // Sends to every seat of the session but `except`; counts each as relayed.
  void Broadcast(Session& session, const net::Message& message, std::int32_t except);

  Options options_;
  std::unique_ptr<RelayShared> ownShared_;  // alone, it shares with nobody
  RelayShared& shared_;
  std::size_t index_ = 0;
  SharedDirectory& matchmaker_;
  Metrics& metrics_;
  net::EnetLibrary enet_;
  _ENetHost* host_ = nullptr;
  std::size_t slots_ = 0;  // the host's slots, in view or not
  bool stopping_ = false;
  bool draining_ = false;
  std::unique_ptr<WebSocketListener> webSockets_;
  std::unordered_map<PeerKey, Peer> peers_;
  // The shared books; each use is under shared_.addressesMutex.
  std::unordered_map<std::uint32_t, AddressUse>& addresses_;
  std::unordered_map<std::uint32_t, ConnectBucket>& connectBuckets_;
  std::map<SessionId, Session> sessions_;
  std::uint64_t nextName_ = 1;
  std::size_t nextHome_ = 0;
  // The peers this loop's host holds, its share of --max-peers.
  std::size_t loopPeers_ = 0;
  std::uint64_t nameSalt_ = 0;
  Clock::time_point lastCheck_{};
  // The clock as this service pass read it, once, after its wait.
  Clock::time_point now_{};
  Clock::time_point taken_{};      // when the messages being handled were taken off their socket
  Clock::time_point lastTaken_{};  // the last pass that took in anything
  // The forwards not yet flushed, by when their messages were taken: a pass takes most at one
  // moment, so the shared counters and histogram are touched once a moment, not once a message
  // (the loops would otherwise pass those cache lines between cores at every forward).
  struct Relaying {
    Clock::time_point taken;
    std::uint64_t count = 0;
  };
  std::vector<Relaying> relaying_;
  Clock::time_point lastKeep_{};
  ListingKeeper keeper_;  // after the directory it refreshes
  // Something was queued for ENet since the last flush.
  bool queued_ = false;
  // The delivery of a remote call, encoded here for every call: its storage is reused.
  std::vector<std::uint8_t> relayed_;
  RelayWatcher watcher_;
  SeatWatcher seatWatcher_;
};

}  // namespace server
