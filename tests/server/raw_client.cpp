/*
 * Drives one ENet connection by hand and keeps what arrives for the tests to inspect. Nothing is
 * received unless Poll runs, so the constructor and every wait here turn it in a loop until their
 * condition holds or their time is up. SendBytes records each message before sending it. When the
 * server answers with a Move, MoveTo opens a connection to the other port and sends that record
 * again, so a caller waiting for its start's result need not know that it was moved.
 */
#include "tests/server/raw_client.h"

#include <stdexcept>

#include <enet/enet.h>

RawClient::RawClient(std::uint16_t port, const char* from) {
  ENetAddress local{};
  enet_address_set_host_ip(&local, from);
  // The zeroed port lets the system pick one; one peer and one channel suffice, with no bandwidth
  // limit.
  host_ = enet_host_create(&local, 1, 1, 0, 0);
  if (!host_) throw std::runtime_error("raw client could not bind");
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  peer_ = enet_host_connect(host_, &address, 1, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!up_ && peer_ && std::chrono::steady_clock::now() < until) Poll();
  // The destructor does not run when a constructor throws, so the host is freed here.
  if (!up_) {
    enet_host_destroy(host_);
    throw std::runtime_error("raw client could not connect");
  }
}

RawClient::~RawClient() {
  if (peer_) enet_peer_disconnect_now(peer_, 0);
  enet_host_destroy(host_);
}

void RawClient::SendBytes(const std::vector<std::uint8_t>& bytes) {
  if (!peer_) return;
  said_.push_back(bytes);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  // ENet takes the packet over only when the send succeeds; otherwise it is still ours to destroy.
  if (enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
  enet_host_flush(host_);
}

void RawClient::Poll() {
  ENetEvent event;
  if (enet_host_service(host_, &event, 1) <= 0) return;
  // A Move is only noted in the loop and followed once the events are drained, because MoveTo
  // replaces peer_ and calls Poll itself.
  std::optional<net::Move> movedTo;
  do {
    if (event.type == ENET_EVENT_TYPE_CONNECT) up_ = true;
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      up_ = false;
      peer_ = nullptr;
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      auto decoded =
          net::Decode(event.packet->data, event.packet->dataLength, net::Direction::TO_CLIENT);
      if (decoded.message) {
        const auto* move = std::get_if<net::Move>(&*decoded.message);
        if (move && followMoves_) {
          movedTo = *move;
        } else {
          received_.push_back(*decoded.message);
        }
      }
      enet_packet_destroy(event.packet);
    }
  } while (enet_host_check_events(host_, &event) > 0);
  if (movedTo) MoveTo(*movedTo);
}

void RawClient::MoveTo(const net::Move& move) {
  // A server of several relay loops sends a start where its session lives: the client
  // connects there and says again all it said, its start with the ticket of the seat held
  // there, as a runner does.
  if (peer_) enet_peer_disconnect_now(peer_, 0);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = static_cast<std::uint16_t>(move.port);
  up_ = false;
  peer_ = enet_host_connect(host_, &address, 1, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!up_ && peer_ && std::chrono::steady_clock::now() < until) Poll();
  // Left unconnected, so the caller's wait ends empty.
  if (!up_) return;
  // SendBytes appends to said_, so the list is taken out first; appending while walking it would
  // invalidate the loop's iterators.
  const std::vector<std::vector<std::uint8_t>> said = std::move(said_);
  said_.clear();
  for (const auto& bytes : said) {
    auto decoded = net::Decode(bytes.data(), bytes.size(), net::Direction::TO_SERVER);
    auto* start = decoded.message ? std::get_if<net::StartGame>(&*decoded.message) : nullptr;
    if (!start) {
      SendBytes(bytes);
      continue;
    }
    start->ticket = move.ticket;
    SendBytes(net::Encode(*start));
  }
}

bool RawClient::Join(const net::PropertySet& properties, std::uint32_t playerCount) {
  Send(net::Hello{});
  return Start(properties, playerCount);
}

bool RawClient::Greet() {
  Send(net::Hello{});
  return WaitFor<net::Welcome>().has_value();
}

bool RawClient::Start(const net::PropertySet& properties, std::uint32_t playerCount) {
  net::StartGame start;
  start.playerCount = playerCount;
  start.properties = properties;
  Send(start);
  auto result = WaitFor<net::StartResult>();
  if (!result || !result->ok) return false;
  player_ = result->localPlayer;
  return true;
}

bool RawClient::WaitDisconnected(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (Connected() && std::chrono::steady_clock::now() < until) Poll();
  return !Connected();
}
