/*
 * Adapts the browser's event-driven WebSocket to the polled Transport interface. Connect registers
 * static callbacks that receive the transport as their user pointer and append events to a queue,
 * which Next empties from the front, oldest first. Sending goes straight to the browser once the
 * socket has opened. A closed socket and an unacceptable message both end in Drop, which reports
 * the disconnection once.
 */
#include <deque>

#include <emscripten/websocket.h>

#include "net/protocol.h"
#include "net/transport.h"

namespace net {

namespace {

// The browser's WebSocket: one binary message a packet. Its callbacks run between the page's
// frames, on the one thread, and only queue what they saw.
class WebSocketTransport final : public Transport {
 public:
  // The handle is zero before Connect and not positive after a failed one; either way there is
  // nothing to release. The callbacks hold a raw pointer to this object, so the handle must not
  // outlive it.
  ~WebSocketTransport() override {
    if (socket_ <= 0) return;
    emscripten_websocket_close(socket_, 1000, "");
    emscripten_websocket_delete(socket_);
  }

  bool Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds) override {
    if (!emscripten_websocket_is_supported()) return false;
    std::string url = "ws://" + host + ":" + std::to_string(port) + "/";
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    // Only borrowed: `url` has to stay alive until the socket has been created.
    attributes.url = url.c_str();
    socket_ = emscripten_websocket_new(&attributes);
    if (socket_ <= 0) return false;
    // Registering after creation misses nothing, because the browser delivers events only once
    // control has returned to it.
    emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
    emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
    return true;
  }

  void Send(std::span<const std::uint8_t> packet) override {
    if (!open_) return;
    emscripten_websocket_send_binary(socket_, const_cast<std::uint8_t*>(packet.data()),
                                     packet.size());
  }

  std::optional<LinkEvent> Next() override {
    if (events_.empty()) return std::nullopt;
    LinkEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
  }

  std::optional<std::uint64_t> Heard() const override { return std::nullopt; }

  // Nothing to do: the browser transmits on its own what it was given.
  void Flush() override {}

  void CloseAfterQueued() override {
    // The browser sends what was queued before the closing handshake.
    if (open_) emscripten_websocket_close(socket_, 1000, "");
  }

 private:
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto& transport = *static_cast<WebSocketTransport*>(self);
    transport.open_ = true;
    transport.events_.push_back({LinkEvent::Kind::CONNECTED, {}});
    return EM_TRUE;
  }

  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* message, void* self) {
    auto& transport = *static_cast<WebSocketTransport*>(self);
    // Text frames and oversize packets are not of the protocol: the link is dropped.
    if (message->isText || message->numBytes > ENET_MAX_PACKET_BYTES) {
      transport.Drop();
      return EM_TRUE;
    }
    // The bytes are copied into the event, since the message's buffer is not ours to keep after
    // the callback returns.
    transport.events_.push_back(
        {LinkEvent::Kind::RECEIVED, {message->data, message->data + message->numBytes}});
    return EM_TRUE;
  }

  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent*, void* self) {
    static_cast<WebSocketTransport*>(self)->Drop();
    return EM_TRUE;
  }

  void Drop() {
    // Dropping a bad message closes the socket, and the close callback then comes here again;
    // without this guard the owner would get a second DISCONNECTED.
    if (closed_) return;
    closed_ = true;
    open_ = false;
    emscripten_websocket_close(socket_, 1000, "");
    events_.push_back({LinkEvent::Kind::DISCONNECTED, {}});
  }

  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  bool open_ = false;
  bool closed_ = false;
  std::deque<LinkEvent> events_;
};

}  // namespace

std::unique_ptr<Transport> MakeTransport() {
  return std::make_unique<WebSocketTransport>();
}

}  // namespace net
