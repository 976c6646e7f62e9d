#include "server/server.h"

#include <algorithm>
#include <random>
#include <utility>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include "base/utf8.h"
#include "server/log.h"
#include "server/printable.h"
#include "server/systemd_notify.h"

namespace server {

namespace {

constexpr enet_uint8 CHANNEL = 0;
// Slots beyond --max-peers: a full ENet host ignores a connect silently (the client learns only
// after about 30 s), so the server keeps a few to say "full" with a reason instead.
constexpr std::size_t SPARE_SLOTS = 8;
constexpr std::chrono::milliseconds CHECK_EVERY{100};
// A shared directory forgets the listings of a server that stops refreshing them.
constexpr std::chrono::milliseconds KEEP_EVERY{1000};
constexpr std::chrono::milliseconds STOP_GRACE{2000};
// What one peer's unfinished fragments may hold (ENet's default is 32 MiB).
constexpr std::size_t MAX_WAITING_BYTES = 64 * 1024;
// ENet slots one address may hold beyond its peers, so that the next one hears "full" too.
constexpr std::size_t SPARE_SLOTS_PER_ADDRESS = 2;
// Addresses whose connect attempts are remembered at once; beyond, a new address waits.
constexpr std::size_t MAX_CONNECT_BUCKETS = 65536;
// ENet's 256 KiB overflow with a thousand matches in flight; the kernel caps this at its maximum.
constexpr int SOCKET_BUFFER_BYTES = 4 * 1024 * 1024;
// Free slots kept in ENet's view past the last one in use, for the connects about to come.
constexpr std::size_t FREE_SLOTS_IN_VIEW = 32;

// The server whose host is being serviced on this thread: ENet's intercept has no user data.
thread_local Server* servicing = nullptr;

std::string AddressOf(const ENetPeer* peer) {
  char host[64] = "?";
  enet_address_get_host_ip(&peer->address, host, sizeof host);
  return std::string(host) + ":" + std::to_string(peer->address.port);
}

// The IPv4 address of "IP:PORT" as ENet keeps one (network order), so that a browser's
// connections count against its address as a desktop's do; 0 for anything else.
std::uint32_t HostOf(const std::string& address) {
  in_addr parsed{};
  const std::string ip = address.substr(0, address.rfind(':'));
  return inet_pton(AF_INET, ip.c_str(), &parsed) == 1 ? parsed.s_addr : 0;
}

// 64 random bits that make this process's session names its own.
std::uint64_t NewSalt() {
  std::uint64_t salt = std::random_device{}();
  return (salt << 32) ^ std::random_device{}();
}

// A reason as the wire carries it: a refusal may quote a peer's name, so cut between sequences.
std::string Detail(const std::string& why) {
  return std::string(base::TruncateBytes(why, net::DETAIL_MAX_BYTES));
}

}  // namespace

Server::Server(const Options& options, Matchmaker& matchmaker, Metrics& metrics)
    : options_(options),
      ownShared_(std::make_unique<RelayShared>(matchmaker, 1)),
      shared_(*ownShared_),
      matchmaker_(shared_.directory),
      metrics_(metrics),
      addresses_(shared_.addresses),
      connectBuckets_(shared_.connectBuckets),
      nameSalt_(NewSalt()),
      keeper_(shared_.directory) {}

Server::Server(const Options& options, RelayShared& shared, Metrics& metrics, std::size_t index)
    : options_(options),
      shared_(shared),
      index_(index),
      matchmaker_(shared_.directory),
      metrics_(metrics),
      addresses_(shared_.addresses),
      connectBuckets_(shared_.connectBuckets),
      nameSalt_(NewSalt()),
      keeper_(shared_.directory) {}

Server::~Server() {
  if (host_) {
    host_->peerCount = slots_;
    enet_host_destroy(host_);
  }
}

bool Server::Open(std::string& error) {
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, options_.bind.c_str()) != 0) {
    error = "--bind " + options_.bind + " is not an IP address";
    return false;
  }
  // Loop i takes the i-th port from --port on. Its share of the peers is a quarter over an even
  // part, for the turns of the sessions' ends; the first, by which every peer comes, holds as
  // many as one host can.
  address.port = options_.port == 0 ? 0 : static_cast<enet_uint16>(options_.port + index_);
  const std::size_t loops = shared_.loops.size();
  const std::size_t most = ENET_PROTOCOL_MAXIMUM_PEER_ID - SPARE_SLOTS;
  const std::size_t share =
      loops == 1
          ? options_.maxPeers
          : std::min(options_.maxPeers, (options_.maxPeers * 5 + loops * 4 - 1) / (loops * 4));
  if (share > most) {
    error = "--max-peers " + std::to_string(options_.maxPeers) + " is over " +
            std::to_string(most) + " a relay thread";
    return false;
  }
  // A loop takes new sessions up to its share; its host holds twice that, for the guests of
  // the sessions it has.
  loopPeers_ = index_ == 0 ? std::min(options_.maxPeers, most)
                           : std::min({options_.maxPeers, most, 2 * share});
  Self().share = share;
  host_ = enet_host_create(&address, loopPeers_ + SPARE_SLOTS, 1, 0, 0);
  if (!host_) {
    error = "cannot listen on " + options_.bind + ":" + std::to_string(address.port);
    return false;
  }
  slots_ = host_->peerCount;
  FitSlotsInView();
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, SOCKET_BUFFER_BYTES);
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, SOCKET_BUFFER_BYTES);
  if (index_ == 0) {
    // ENet reads back no buffer size; Linux tells twice what it grants (half is its bookkeeping).
    const auto granted = [&](int option) {
      int bytes = 0;
      socklen_t length = sizeof bytes;
      getsockopt(host_->socket, SOL_SOCKET, option, &bytes, &length);
      return bytes / 2 / 1024;
    };
    spdlog::info("UDP socket buffers: {} KiB to receive, {} KiB to send", granted(SO_RCVBUF),
                 granted(SO_SNDBUF));
  }
  host_->maximumPacketSize = net::ENET_MAX_PACKET_BYTES;
  host_->maximumWaitingData = MAX_WAITING_BYTES;
  host_->duplicatePeers = options_.maxPeersPerAddress + SPARE_SLOTS_PER_ADDRESS;
  host_->intercept = &Server::Intercept;
  if (options_.webSocketPort) {
    // The same packet limit as ENet's; a few connections beyond the peers to say "full".
    webSockets_ =
        std::make_unique<WebSocketListener>(net::ENET_MAX_PACKET_BYTES, loopPeers_ + SPARE_SLOTS);
    const std::uint16_t port = *options_.webSocketPort == 0
                                   ? 0
                                   : static_cast<std::uint16_t>(*options_.webSocketPort + index_);
    if (!webSockets_->Open(options_.bind, port, error)) return false;
    if (index_ == 0)
      spdlog::info("WebSocket sessions on {}:{}", options_.bind, webSockets_->Port());
  }
  Self().port = Port();
  Self().webSocketPort = WebSocketPort();
  if (index_ != 0) {
    spdlog::info("relay loop {} on {}:{}{}", index_, options_.bind, Port(),
                 webSockets_ ? " (WebSocket " + std::to_string(WebSocketPort()) + ")" : "");
  }
  return true;
}

std::uint16_t Server::WebSocketPort() const {
  return webSockets_ ? webSockets_->Port() : 0;
}

std::uint16_t Server::Port() const {
  ENetAddress bound{};
  if (enet_socket_get_address(host_->socket, &bound) != 0) return options_.port;
  return bound.port;
}

void Server::Run(const std::atomic<bool>& stop) {
  const std::atomic<bool> never{false};
  Run(stop, never);
}

void Server::Run(const std::atomic<bool>& stop, const std::atomic<bool>& drain) {
  Self().beat = Clock::now().time_since_epoch().count();
  Self().running = true;
  if (index_ == 0) metrics_.health.SetReady(true);
  Clock::time_point drainUntil{};
  while (!stop.load()) {
    if (drain.load() && !draining_) {
      BeginDrain();
      drainUntil = Clock::now() + options_.drainTimeout;
    }
    if (draining_) {
      EndWaitingSessions();
      // The first loop keeps the heartbeat until every other loop has ended.
      if (sessions_.empty() && (index_ != 0 || !OtherLoopsRunning())) break;
      if (Clock::now() >= drainUntil) {
        spdlog::warn("drain time-out: cutting {} running matches", sessions_.size());
        break;
      }
    }
    // Busy, it looks again at once rather than sleep and be woken late.
    const bool busy = now_ - lastTaken_ < options_.busyPoll;
    Service(std::chrono::milliseconds(busy ? 0 : 10));
  }
  if (index_ == 0) metrics_.health.SetReady(false);
  stopping_ = true;
  spdlog::info("stopping: telling {} peers", peers_.size());
  while (!sessions_.empty())
    EndSession(sessions_.begin()->second, net::ShutdownReason::SERVER_STOPPING);
  for (auto& [key, peer] : peers_) {
    if (peer.leaving) continue;
    Send(key, net::Shutdown{net::ShutdownReason::SERVER_STOPPING});
    peer.leaving = true;
    LetGo(key);
  }
  const auto until = Clock::now() + STOP_GRACE;
  while (!peers_.empty() && Clock::now() < until) Service(std::chrono::milliseconds(10));
  enet_host_flush(host_);
  Self().running = false;
}

bool Server::OtherLoopsRunning() const {
  for (std::size_t i = 0; i < shared_.loops.size(); ++i) {
    if (i != index_ && shared_.loops[i].running) return true;
  }
  return false;
}

std::size_t Server::NextHome() {
  // In turn, past any loop that holds its share of the peers.
  const std::size_t loops = shared_.loops.size();
  for (std::size_t tried = 0; tried < loops; ++tried) {
    const std::size_t loop = nextHome_;
    nextHome_ = (nextHome_ + 1) % loops;
    if (shared_.loops[loop].peers < shared_.loops[loop].share) return loop;
  }
  return index_;
}

void Server::MoveTo(Peer& peer, std::size_t loop, const std::string& ticket) {
  const LoopState& home = shared_.loops[loop];
  const bool webSocket = webSockets_ && webSockets_->Owns(peer.peer);
  Send(peer.peer, net::Move{webSocket ? home.webSocketPort.load() : home.port.load(), ticket});
  // Its connection to that loop counts in its place.
  {
    std::lock_guard lock(shared_.addressesMutex);
    --addresses_[peer.host].peers;
    ForgetAddress(peer.host);
  }
  --shared_.peers;
  peer.counted = false;
  peer.leaving = true;
  LetGo(peer.peer);
}

void Server::BeginDrain() {
  draining_ = true;
  if (index_ == 0) {
    metrics_.health.SetReady(false);
    NotifySystemd("STOPPING=1");
  }
  spdlog::info("draining: no new sessions; {} sessions go on for {} s at most", sessions_.size(),
               options_.drainTimeout.count());
  // Whoever holds no seat has nothing to finish here and may go to another server now.
  for (auto& [key, peer] : peers_) {
    if (peer.session == 0) SendAway(peer, net::ShutdownReason::SERVER_STOPPING, "draining");
  }
}

void Server::EndWaitingSessions() {
  std::vector<SessionId> waiting;
  for (const auto& [id, session] : sessions_) {
    if (session.seats.size() < 2 && session.listing.HasSeat()) waiting.push_back(id);
  }
  for (SessionId id : waiting) EndSession(sessions_.at(id), net::ShutdownReason::SERVER_STOPPING);
}

int Server::Intercept(ENetHost* host, ENetEvent*) {
  if (servicing == nullptr || servicing->host_ != host) return 0;
  return servicing->AdmitDatagram(host->receivedAddress.host, host->receivedData,
                                  host->receivedDataLength)
             ? 0
             : 1;
}

bool Server::AdmitDatagram(std::uint32_t host, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return true;
  // Only a connect attempt is addressed to no peer yet.
  const unsigned peerId =
      ((unsigned{data[0]} << 8) | data[1]) &
      ~unsigned{ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK};
  if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) return true;
  const auto now = Clock::now();
  const double burst = static_cast<double>(options_.maxPeersPerAddress);
  std::unique_lock lock(shared_.addressesMutex);
  auto it = connectBuckets_.find(host);
  if (it == connectBuckets_.end()) {
    if (connectBuckets_.size() >= MAX_CONNECT_BUCKETS) {
      metrics_.Refused(AddressLimit::CONNECT_RATE);
      return false;
    }
    it = connectBuckets_.emplace(host, ConnectBucket{burst, now}).first;
  }
  ConnectBucket& bucket = it->second;
  const double seconds = std::chrono::duration<double>(now - bucket.refill).count();
  bucket.refill = now;
  bucket.tokens = std::min(burst, bucket.tokens + seconds * options_.connectRate);
  if (bucket.tokens < 1) {
    metrics_.Refused(AddressLimit::CONNECT_RATE);
    return false;
  }
  bucket.tokens -= 1;
  lock.unlock();
  std::size_t slots = 0;
  for (std::size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& slot = host_->peers[i];
    if (slot.state != ENET_PEER_STATE_DISCONNECTED && slot.address.host == host) ++slots;
  }
  if (slots >= host_->duplicatePeers) {
    metrics_.Refused(AddressLimit::SLOTS);
    return false;
  }
  // The connect takes a free slot in view; one more comes into view in its place.
  if (host_->peerCount < slots_) ++host_->peerCount;
  return true;
}

void Server::Service(std::chrono::milliseconds wait) {
  servicing = this;
  // One wait for both doors: the WebSocket listener also watches the ENet host's socket.
  if (webSockets_) {
    webSockets_->WaitWith(host_->socket, wait);
    wait = std::chrono::milliseconds(0);
  }
  ENetEvent event;
  int got = enet_host_service(host_, &event, static_cast<enet_uint32>(wait.count()));
  // What this pass does happens now: the clock is read once, after the wait.
  now_ = Clock::now();
  taken_ = now_;
  Self().beat.store(now_.time_since_epoch().count(), std::memory_order_relaxed);
  if (index_ == 0) metrics_.health.Beat(OldestBeat());
  ServiceWebSockets();
  if (got > 0) lastTaken_ = now_;
  // One wait, then drain everything that is already there.
  while (got > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnect(event.peer);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        OnDisconnect(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        // A connected peer carries its record, so a message needs no lookup.
        if (auto* peer = static_cast<Peer*>(event.peer->data)) {
          OnReceive(*peer, event.packet->data, event.packet->dataLength);
        }
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    got = enet_host_check_events(host_, &event);
  }
  if (std::exchange(queued_, false)) enet_host_flush(host_);
  ObserveRelays();
  ServiceWebSockets();
  servicing = nullptr;
  CountTraffic();
  if (now_ - lastCheck_ >= CHECK_EVERY) {
    lastCheck_ = now_;
    CheckTimeouts();
    PublishGauges();
    FitSlotsInView();
  }
  if (now_ - lastKeep_ >= KEEP_EVERY) {
    lastKeep_ = now_;
    KeepListings();
    // Seats held for players moving between loops that never got there are free again.
    if (index_ == 0) matchmaker_.ExpireHolds(now_);
  }
}

void Server::ServiceWebSockets() {
  if (!webSockets_) return;
  webSockets_->Poll();
  taken_ = Clock::now();
  while (auto event = webSockets_->Next()) {
    lastTaken_ = taken_;
    switch (event->kind) {
      case WebSocketListener::Event::Kind::CONNECTED: {
        const std::uint32_t host = HostOf(event->address);
        AddPeer(event->key, std::move(event->address), host);
        break;
      }
      case WebSocketListener::Event::Kind::RECEIVED:
        OnReceive(event->key, event->packet.data(), event->packet.size());
        break;
      case WebSocketListener::Event::Kind::CLOSED:
        OnDisconnect(event->key);
        webSockets_->Forget(event->key);
        break;
    }
  }
}

void Server::OnConnect(ENetPeer* enetPeer) {
  enet_peer_timeout(enetPeer, 0, static_cast<enet_uint32>(options_.linkTimeout.count()),
                    static_cast<enet_uint32>(options_.linkTimeout.count()));
  enetPeer->data = &AddPeer(enetPeer, AddressOf(enetPeer), enetPeer->address.host);
}

Server::Peer& Server::AddPeer(PeerKey key, std::string address, std::uint32_t host) {
  const auto now = now_;
  Peer& peer = peers_[key];
  peer.peer = key;
  peer.address = std::move(address);
  peer.host = host;
  peer.tokens = options_.messageBurst;
  peer.refill = peer.lastMessage = peer.connected = peer.windowStart = now;
  AddressUse use;
  {
    std::lock_guard lock(shared_.addressesMutex);
    AddressUse& held = addresses_[peer.host];
    ++held.peers;
    ++held.hellos;
    use = held;
  }
  const std::size_t total = ++shared_.peers;
  Self().peers = peers_.size();
  if (stopping_ || draining_) {
    SendAway(peer, net::ShutdownReason::SERVER_STOPPING,
             draining_ ? "draining: no new sessions" : "the server is stopping");
  } else if (total > options_.maxPeers || peers_.size() > loopPeers_) {
    SendAway(peer, net::ShutdownReason::SERVER_FULL,
             "the server holds its " + std::to_string(options_.maxPeers) + " peers");
  } else if (use.peers > options_.maxPeersPerAddress) {
    metrics_.Refused(AddressLimit::PEERS);
    SendAway(peer, net::ShutdownReason::SERVER_FULL,
             "this address holds its " + std::to_string(options_.maxPeersPerAddress) + " peers");
  } else if (use.hellos > options_.maxHellosPerAddress) {
    metrics_.Refused(AddressLimit::HELLOS);
    SendAway(peer, net::ShutdownReason::SERVER_FULL,
             "this address has " + std::to_string(options_.maxHellosPerAddress) +
                 " connections that have not said hello");
  }
  return peer;
}

void Server::OnDisconnect(PeerKey key) {
  auto it = peers_.find(key);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  Leave(peer);
  if (peer.counted) {
    std::lock_guard lock(shared_.addressesMutex);
    AddressUse& use = addresses_[peer.host];
    --use.peers;
    if (!peer.welcomed) --use.hellos;
    ForgetAddress(peer.host);
  }
  if (peer.counted) --shared_.peers;
  if (!webSockets_ || !webSockets_->Owns(key)) {
    static_cast<ENetPeer*>(const_cast<void*>(key))->data = nullptr;
  }
  peers_.erase(it);
  Self().peers = peers_.size();
}

void Server::ForgetAddress(std::uint32_t host) {
  auto it = addresses_.find(host);
  if (it != addresses_.end() && it->second.peers == 0 && it->second.sessions == 0) {
    addresses_.erase(it);
  }
}

bool Server::TakeToken(Peer& peer) {
  const auto now = now_;
  const double seconds = std::chrono::duration<double>(now - peer.refill).count();
  peer.refill = now;
  peer.tokens = std::min(options_.messageBurst, peer.tokens + seconds * options_.messageRate);
  if (peer.tokens < 1) return false;
  peer.tokens -= 1;
  return true;
}

void Server::OnReceive(PeerKey key, const std::uint8_t* data, std::size_t size) {
  auto it = peers_.find(key);
  if (it != peers_.end()) OnReceive(it->second, data, size);
}

void Server::OnReceive(Peer& peer, const std::uint8_t* data, std::size_t size) {
  if (peer.leaving) return;
  const auto now = now_;
  peer.lastMessage = now;
  if (now - peer.windowStart >= options_.floodWindow) {
    peer.windowStart = now;
    peer.windowReceived = peer.windowDropped = 0;
  }
  ++peer.windowReceived;
  if (!TakeToken(peer)) {
    // A short burst is dropped with one notice; a peer that keeps on is sent away, whether its
    // drops come in one run or stay a large share of what it sends.
    ++peer.windowDropped;
    if (++peer.dropped == 1) Refuse(peer, net::NoticeCode::RATE_LIMITED, "over the message rate");
    if (peer.dropped > options_.messageBurst) {
      SendAway(peer, net::ShutdownReason::RATE_LIMITED,
               "kept sending over " + std::to_string(options_.messageRate) + " messages/s");
    } else if (peer.windowDropped > options_.messageBurst &&
               peer.windowDropped > options_.floodShare * peer.windowReceived) {
      SendAway(peer, net::ShutdownReason::RATE_LIMITED,
               "dropped " + std::to_string(peer.windowDropped) + " of its " +
                   std::to_string(peer.windowReceived) + " latest messages");
    }
    return;
  }
  peer.dropped = 0;
  // Remote calls are most of the traffic: read in place, passed on from a reused buffer.
  if (size > 0 && data[0] == static_cast<std::uint8_t>(net::MessageType::RPC) && peer.welcomed) {
    net::RpcView rpc;
    std::string error;
    if (!net::DecodeRpc(data, size, rpc, error)) return Breach(peer, error);
    if (!SessionOf(peer)) return Refuse(peer, net::NoticeCode::NOT_IN_SESSION, net::Rpc::NAME);
    return Rpc(peer, rpc);
  }
  net::DecodeResult decoded = net::Decode(data, size, net::Direction::TO_SERVER);
  if (!decoded.message) {
    Breach(peer, decoded.error);
    return;
  }
  Dispatch(peer, *decoded.message);
}

void Server::Dispatch(Peer& peer, const net::Message& message) {
  if (const auto* hello = std::get_if<net::Hello>(&message)) {
    if (peer.welcomed) return Breach(peer, "a second hello");
    if (hello->version != net::PROTOCOL_VERSION) {
      return SendAway(peer, net::ShutdownReason::INCOMPATIBLE_VERSION,
                      "speaks protocol " + std::to_string(hello->version) + ", this server " +
                          std::to_string(net::PROTOCOL_VERSION));
    }
    peer.welcomed = true;
    {
      std::lock_guard lock(shared_.addressesMutex);
      --addresses_[peer.host].hellos;
    }
    return Send(peer.peer, net::Welcome{});
  }
  if (!peer.welcomed) {
    return Breach(peer, std::string(net::MessageName(message)) + " before hello");
  }
  if (const auto* m = std::get_if<net::StartGame>(&message)) return StartGame(peer, *m);
  if (const auto* m = std::get_if<net::QueryWaiting>(&message)) return QueryWaiting(peer, *m);
  if (!SessionOf(peer)) {
    return Refuse(peer, net::NoticeCode::NOT_IN_SESSION, net::MessageName(message));
  }
  if (const auto* m = std::get_if<net::SetSessionFlags>(&message)) return SetFlags(peer, *m);
  if (const auto* m = std::get_if<net::Spawn>(&message)) return Spawn(peer, *m);
  if (const auto* m = std::get_if<net::Despawn>(&message)) return Despawn(peer, *m);
  if (const auto* m = std::get_if<net::SetText>(&message)) return SetText(peer, *m);
}

void Server::CheckTimeouts() {
  const auto now = now_;
  for (auto& [key, peer] : peers_) {
    if (peer.leaving) continue;
    // A peer in no session holds a slot and plays nothing: it gets far less time than a match.
    const auto idle = peer.session != 0 ? options_.idleTimeout
                                        : std::min(options_.idleTimeout, options_.lobbyIdleTimeout);
    if (!peer.welcomed && now - peer.connected > options_.helloTimeout) {
      SendAway(peer, net::ShutdownReason::IDLE_TIMEOUT, "no hello in time");
    } else if (now - peer.lastMessage > idle) {
      SendAway(peer, net::ShutdownReason::IDLE_TIMEOUT, "idle for too long");
    }
  }
  // A bucket that has filled again is what a new one would be.
  const double burst = static_cast<double>(options_.maxPeersPerAddress);
  std::lock_guard lock(shared_.addressesMutex);
  std::erase_if(connectBuckets_, [&](const auto& entry) {
    const double seconds = std::chrono::duration<double>(now - entry.second.refill).count();
    return entry.second.tokens + seconds * options_.connectRate >= burst;
  });
}

void Server::CountTraffic() {
  metrics_.bytesIn += host_->totalReceivedData;
  metrics_.bytesOut += host_->totalSentData;
  host_->totalReceivedData = 0;
  host_->totalSentData = 0;
  if (webSockets_) {
    metrics_.bytesIn += webSockets_->TakeBytesIn();
    metrics_.bytesOut += webSockets_->TakeBytesOut();
  }
}

void Server::Relayed() {
  if (relaying_.empty() || relaying_.back().taken != taken_) relaying_.push_back({taken_, 0});
  ++relaying_.back().count;
}

void Server::ObserveRelays() {
  if (relaying_.empty()) return;
  const auto now = Clock::now();
  std::uint64_t relayed = 0;
  for (const Relaying& forwards : relaying_) {
    metrics_.relayLatency.Observe(std::chrono::duration<double>(now - forwards.taken).count(),
                                  forwards.count);
    relayed += forwards.count;
  }
  metrics_.messagesRelayed += relayed;
  relaying_.clear();
}

void Server::FitSlotsInView() {
  std::size_t last = 0;  // one past the last slot in use
  for (std::size_t i = host_->peerCount; i > 0; --i) {
    if (host_->peers[i - 1].state != ENET_PEER_STATE_DISCONNECTED) {
      last = i;
      break;
    }
  }
  host_->peerCount = std::min(slots_, last + FREE_SLOTS_IN_VIEW);
}

void Server::PublishGauges() {
  LoopState& self = Self();
  std::uint64_t connecting = 0;
  for (std::size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& slot = host_->peers[i];
    if (slot.state != ENET_PEER_STATE_DISCONNECTED && slot.data == nullptr) ++connecting;
  }
  self.peersConnecting = connecting;
  std::uint64_t unwelcomed = 0;
  for (const auto& [key, peer] : peers_) unwelcomed += peer.welcomed ? 0 : 1;
  self.peersUnwelcomed = unwelcomed;
  std::uint64_t open = 0;
  for (const auto& [id, session] : sessions_) {
    if (session.listing.open && session.listing.HasSeat()) ++open;
  }
  self.sessionsOpen = open;
  self.sessionsFull = sessions_.size() - open;
  if (index_ != 0) return;
  // The first loop shows the whole process: every loop's part, each as it last published it.
  std::uint64_t peers = 0, connectingAll = 0, unwelcomedAll = 0, openAll = 0, full = 0;
  for (const LoopState& loop : shared_.loops) {
    peers += loop.peers;
    connectingAll += loop.peersConnecting;
    unwelcomedAll += loop.peersUnwelcomed;
    openAll += loop.sessionsOpen;
    full += loop.sessionsFull;
  }
  metrics_.peers = peers;
  metrics_.peersConnecting = connectingAll;
  metrics_.peersUnwelcomed = unwelcomedAll;
  metrics_.sessionsOpen = openAll;
  metrics_.sessionsFull = full;
}

Server::Clock::time_point Server::OldestBeat() const {
  auto oldest = Clock::time_point::max();
  for (const LoopState& loop : shared_.loops) {
    if (!loop.running) continue;
    oldest = std::min(oldest, Clock::time_point(Clock::duration(loop.beat.load())));
  }
  return oldest == Clock::time_point::max() ? now_ : oldest;
}

void Server::Send(PeerKey key, const net::Message& message) {
  Send(key, net::Encode(message));
}

void Server::Send(PeerKey key, const std::vector<std::uint8_t>& bytes) {
  if (webSockets_ && webSockets_->Owns(key)) return webSockets_->Send(key, bytes);
  auto* enetPeer = static_cast<ENetPeer*>(const_cast<void*>(key));
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(enetPeer, CHANNEL, packet) != 0) enet_packet_destroy(packet);
  queued_ = true;
}

void Server::LetGo(PeerKey key) {
  if (webSockets_ && webSockets_->Owns(key)) return webSockets_->CloseAfterQueued(key);
  enet_peer_disconnect_later(static_cast<ENetPeer*>(const_cast<void*>(key)), 0);
  queued_ = true;
}

void Server::SendAway(Peer& peer, net::ShutdownReason reason, const std::string& why) {
  if (peer.leaving) return;
  LogEvent(spdlog::level::warn, "refused",
           {{"peer", peer.address}, {"reason", net::ToString(reason)}, {"detail", Printable(why)}});
  metrics_.Refused(reason);
  Leave(peer);
  Send(peer.peer, net::Refused{reason, Detail(why)});
  peer.leaving = true;
  LetGo(peer.peer);
}

void Server::Breach(Peer& peer, const std::string& why) {
  SendAway(peer, net::ShutdownReason::PROTOCOL_ERROR, why);
}

void Server::Refuse(Peer& peer, net::NoticeCode code, const std::string& why) {
  metrics_.Refused(code);
  LogEvent(spdlog::level::info, "refused",
           {{"peer", peer.address}, {"reason", net::ToString(code)}, {"detail", Printable(why)}});
  Send(peer.peer, net::Notice{code, Detail(why)});
}

}  // namespace server
