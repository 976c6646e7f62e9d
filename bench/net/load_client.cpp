/*
 * Drives many ENet connections from one host and one socket, on whichever thread calls it. Connect
 * opens peers in batches and polls until they stand; Send only queues, and Poll moves the traffic,
 * sends greetings and hands packets to the callback. A connection is known by its index in peers_,
 * which its ENet peer carries in data, so Move can swap the peer and callers keep the index.
 */
#include "bench/net/load_client.h"

#include <algorithm>
#include <stdexcept>

#include <enet/enet.h>

void SizeSocketBuffers(_ENetHost* host) {
  constexpr int SOCKET_BUFFER_BYTES = 4 * 1024 * 1024;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, SOCKET_BUFFER_BYTES);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, SOCKET_BUFFER_BYTES);
}

LoadClient::LoadClient(std::uint16_t port, std::size_t connections,
                       std::vector<std::uint8_t> greeting)
    : port_(port), size_(connections), greeting_(std::move(greeting)) {
  host_ = enet_host_create(nullptr, connections, 1, 0, 0);
  if (!host_) throw std::runtime_error("no ENet host for the load");
  SizeSocketBuffers(host_);
}

LoadClient::~LoadClient() {
  // Disconnecting at once raises no event, so nothing has to be polled before the host goes.
  for (ENetPeer* peer : peers_) enet_peer_disconnect_now(peer, 0);
  enet_host_destroy(host_);
}

bool LoadClient::Connect(std::size_t count, std::chrono::milliseconds limit, std::size_t batch) {
  const auto until = Clock::now() + limit;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port_;
  count = std::min(count, size_);
  while (peers_.size() < count && Clock::now() < until) {
    // With count 450 and batch 200 the targets are 200, 400 and 450; a later call carries on from
    // the peers already made.
    const std::size_t next = std::min(count, peers_.size() + batch);
    while (peers_.size() < next) {
      ENetPeer* peer = enet_host_connect(host_, &address, 1, 0);
      if (peer == nullptr) return false;
      // The index itself is stored, not a pointer to it, so connection 0 has null data and null
      // can't mean unset.
      peer->data = reinterpret_cast<void*>(peers_.size());
      peers_.push_back(peer);
    }
    while (up_ < peers_.size() && Clock::now() < until) Poll(5, nullptr);
  }
  return up_ >= count;
}

void LoadClient::Send(std::size_t connection, const std::vector<std::uint8_t>& bytes) {
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  // ENet owns the packet only once the send succeeds; on failure it is still ours to free.
  if (enet_peer_send(peers_[connection], 0, packet) != 0) enet_packet_destroy(packet);
}

void LoadClient::Move(std::size_t connection, std::uint16_t port, std::vector<std::uint8_t> then) {
  // Must come before the connect: the host has just size_ slots, and this frees one immediately.
  enet_peer_disconnect_now(peers_[connection], 0);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  ENetPeer* peer = enet_host_connect(host_, &address, 1, 0);
  if (peer == nullptr) throw std::runtime_error("no ENet slot for a moved connection");
  peer->data = reinterpret_cast<void*>(connection);
  peers_[connection] = peer;
  replay_.resize(size_);
  replay_[connection] = std::move(then);
  moving_.resize(size_);
  moving_[connection] = true;
}

void LoadClient::Poll(std::uint32_t waitMs, const OnPacket& onPacket) {
  ENetEvent event;
  int got = enet_host_service(host_, &event, waitMs);
  while (got > 0) {
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      const auto connection = reinterpret_cast<std::size_t>(event.peer->data);
      // Both vectors stay empty until the first Move, hence the size checks.
      if (connection < moving_.size() && moving_[connection]) {
        moving_[connection] = false;
      } else {
        ++up_;
      }
      if (!greeting_.empty()) Send(connection, greeting_);
      if (connection < replay_.size() && !replay_[connection].empty()) {
        Send(connection, replay_[connection]);
        replay_[connection].clear();
      }
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      if (onPacket) {
        onPacket(reinterpret_cast<std::size_t>(event.peer->data), event.packet->data,
                 event.packet->dataLength);
      }
      enet_packet_destroy(event.packet);
    }
    // Takes only events already queued, without reading the socket again, so the loop ends.
    got = enet_host_check_events(host_, &event);
  }
  // Sends what the greetings and the callback queued now, not at the next Poll.
  enet_host_flush(host_);
}

std::uint16_t LoadClient::LocalPort() const {
  ENetAddress bound{};
  enet_socket_get_address(host_->socket, &bound);
  return bound.port;
}

double Samples::Percentile(double p) {
  if (latencies.empty()) return 0;
  // Rounds down to a rank: p 0.5 of 4 samples gives 1.5, so index 1. Needs p within 0 to 1.
  const auto k = static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1));
  // Reorders latencies in place, so their arrival order is lost.
  std::nth_element(latencies.begin(), latencies.begin() + static_cast<std::ptrdiff_t>(k),
                   latencies.end());
  return latencies[k];
}
