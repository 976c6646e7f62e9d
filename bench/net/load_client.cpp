#include "bench/net/load_client.h"

#include <algorithm>
#include <stdexcept>

#include <enet/enet.h>

LoadClient::LoadClient(std::uint16_t port, std::size_t connections,
                       std::vector<std::uint8_t> greeting)
    : greeting_(std::move(greeting)) {
  host_ = enet_host_create(nullptr, connections, 1, 0, 0);
  if (!host_) throw std::runtime_error("no ENet host for the load");
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  for (std::size_t i = 0; i < connections; ++i) {
    ENetPeer* peer = enet_host_connect(host_, &address, 1, 0);
    peer->data = reinterpret_cast<void*>(i);
    peers_.push_back(peer);
  }
}

LoadClient::~LoadClient() {
  for (ENetPeer* peer : peers_) enet_peer_disconnect_now(peer, 0);
  enet_host_destroy(host_);
}

bool LoadClient::ConnectAll(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (up_ < peers_.size() && Clock::now() < until) Poll(5, nullptr);
  return up_ == peers_.size();
}

void LoadClient::Send(std::size_t connection, const std::vector<std::uint8_t>& bytes) {
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peers_[connection], 0, packet) != 0) enet_packet_destroy(packet);
}

void LoadClient::Poll(std::uint32_t waitMs, const OnPacket& onPacket) {
  ENetEvent event;
  int got = enet_host_service(host_, &event, waitMs);
  while (got > 0) {
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      ++up_;
      if (!greeting_.empty()) Send(reinterpret_cast<std::size_t>(event.peer->data), greeting_);
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      if (onPacket) {
        onPacket(reinterpret_cast<std::size_t>(event.peer->data), event.packet->data,
                 event.packet->dataLength);
      }
      enet_packet_destroy(event.packet);
    }
    got = enet_host_check_events(host_, &event);
  }
  enet_host_flush(host_);
}

double Samples::Percentile(double p) {
  if (latencies.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1));
  std::nth_element(latencies.begin(), latencies.begin() + static_cast<std::ptrdiff_t>(k),
                   latencies.end());
  return latencies[k];
}
