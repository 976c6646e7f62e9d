#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

namespace server {

// The session service's second door: browsers' WebSocket connections (Boost.Beast), one binary
// message a packet, carrying the same protocol as the ENet host. It runs on the server's one
// thread: Poll() does what the sockets have ready and queues what came for Next().
class WebSocketListener {
 public:
  // A connection's name for the server, stable while it lives.
  using Key = const void*;
  struct Event {
    enum class Kind { CONNECTED, RECEIVED, CLOSED };
    Kind kind = Kind::RECEIVED;
    Key key = nullptr;
    std::string address;               // CONNECTED only
    std::vector<std::uint8_t> packet;  // RECEIVED only
  };

  // `maxPacket`: a bigger message closes the connection; `maxConnections`: what the listener
  // holds at most, handshakes included (the server sends away those over its own peer limit).
  WebSocketListener(std::size_t maxPacket, std::size_t maxConnections);
  ~WebSocketListener();
  WebSocketListener(const WebSocketListener&) = delete;
  WebSocketListener& operator=(const WebSocketListener&) = delete;

  // Listens on bind:port (0: any free port); false with a reason when it cannot.
  bool Open(const std::string& bind, std::uint16_t port, std::string& error);
  std::uint16_t Port() const;

  void Poll();
  // Waits at most `wait` for a connection's event or for `descriptor` (the ENet host's socket) to
  // be readable, whichever comes first: one wait for both doors.
  void WaitWith(int descriptor, std::chrono::milliseconds wait);
  std::optional<Event> Next();

  bool Owns(Key key) const { return connections_.count(key) > 0; }
  // Queues a packet; nothing once the connection is closing.
  void Send(Key key, std::vector<std::uint8_t> packet);
  // Closes once the queued packets have left; CLOSED follows.
  void CloseAfterQueued(Key key);
  // Forgets a connection whose CLOSED the server has handled.
  void Forget(Key key);

  // Bytes read and written since the last call.
  std::uint64_t TakeBytesIn();
  std::uint64_t TakeBytesOut();

 private:
  struct Connection;
  void Accept();
  void Read(const std::shared_ptr<Connection>& connection);
  void Write(const std::shared_ptr<Connection>& connection);
  void Closed(Connection& connection);

  std::size_t maxPacket_;
  std::size_t maxConnections_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  // Watches the other door's socket, which stays its owner's (released, never closed, here).
  std::optional<boost::asio::posix::stream_descriptor> watched_;
  std::unordered_map<Key, std::shared_ptr<Connection>> connections_;
  std::deque<Event> events_;
  std::uint64_t bytesIn_ = 0;
  std::uint64_t bytesOut_ = 0;
};

}  // namespace server
