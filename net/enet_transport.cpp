/*
 * Implements Transport over ENet as a client with a single server peer. Connect only starts the
 * attempt; its outcome arrives later as an event from Next, which must be called regularly because
 * it also drives ENet's sending and receiving. Send queues packets, and Flush pushes them out
 * without waiting for the next service call.
 */
#include <enet/enet.h>

#include "net/enet_library.h"
#include "net/protocol.h"
#include "net/transport.h"

namespace net {

namespace {

// Channel 0 carries every message, reliable and in order.
constexpr enet_uint8 CHANNEL = 0;
constexpr std::size_t CHANNEL_COUNT = 1;

class EnetTransport final : public Transport {
 public:
  // The peer lives in the host's memory, so it is disconnected first. ENet itself stops later
  // still, when library_ is destroyed after this body.
  ~EnetTransport() override {
    if (peer_) enet_peer_disconnect_now(peer_, 0);
    if (host_) enet_host_destroy(host_);
  }

  bool Connect(const std::string& host, std::uint16_t port,
               std::chrono::milliseconds linkTimeout) override {
    host_ = enet_host_create(nullptr, 1, CHANNEL_COUNT, 0, 0);
    if (!host_) return false;
    host_->maximumPacketSize = ENET_MAX_PACKET_BYTES;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = port;
    peer_ = enet_host_connect(host_, &address, CHANNEL_COUNT, 0);
    if (peer_ == nullptr) return false;
    const auto limit = static_cast<enet_uint32>(linkTimeout.count());
    // Equal minimum and maximum make the link drop once reliable data has gone unacknowledged that
    // long; a zero argument selects ENet's default.
    enet_peer_timeout(peer_, 0, limit, limit);
    return true;
  }

  // The host has this one peer, so every datagram it took is the server's.
  std::optional<std::uint64_t> Heard() const override {
    if (host_ == nullptr) return std::nullopt;
    return host_->totalReceivedPackets;
  }

  void Send(std::span<const std::uint8_t> bytes) override {
    if (!peer_) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet owns the packet once it is queued; after a refusal it is still ours to free.
    if (enet_peer_send(peer_, CHANNEL, packet) != 0) enet_packet_destroy(packet);
  }

  std::optional<LinkEvent> Next() override {
    ENetEvent event;
    // A zero timeout makes this a poll that does not wait. One event is returned per call, so
    // callers repeat until nullopt.
    while (host_ && enet_host_service(host_, &event, 0) > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          return LinkEvent{LinkEvent::Kind::CONNECTED, {}};
        case ENET_EVENT_TYPE_DISCONNECT:
          peer_ = nullptr;  // ENet has let the peer go
          return LinkEvent{LinkEvent::Kind::DISCONNECTED, {}};
        case ENET_EVENT_TYPE_RECEIVE: {
          // The bytes are copied out before the packet that holds them is destroyed.
          LinkEvent received{LinkEvent::Kind::RECEIVED,
                             {event.packet->data, event.packet->data + event.packet->dataLength}};
          enet_packet_destroy(event.packet);
          return received;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    return std::nullopt;
  }

  void Flush() override {
    if (host_) enet_host_flush(host_);
  }

  void CloseAfterQueued() override {
    if (!peer_) return;
    // The disconnect waits until queued packets have gone out. peer_ stays set until Next reports
    // it.
    enet_peer_disconnect_later(peer_, 0);
    enet_host_flush(host_);
  }

 private:
  EnetLibrary library_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

}  // namespace

std::unique_ptr<Transport> MakeTransport() {
  return std::make_unique<EnetTransport>();
}

}  // namespace net
