/*
 * Runs WebSocket connections on one io_context that moves only while the owner calls Poll or
 * WaitWith, so the handlers run inside those calls and in the destructor. They queue events, which
 * the owner takes with Next. Packets go out through a queue per connection, one write at a time.
 * Whichever way a connection ends, Closed queues a single CLOSED event, and the entry stays until
 * the owner calls Forget.
 */
#include "server/websocket_listener.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Held by shared_ptr in connections_ and in the handlers of its pending operations, so it outlives
// Forget until the last of them has run.
struct WebSocketListener::Connection {
  explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}

  websocket::stream<beast::tcp_stream> stream;
  beast::flat_buffer buffer;
  // A deque, because a write refers to the front packet while Send adds more at the back, which
  // does not move it.
  std::deque<std::vector<std::uint8_t>> outbox;
  std::string address;
  bool open = false;     // handshake done, not closing
  bool writing = false;  // a write is under way
  bool closing = false;  // close once the outbox is empty
  bool closed = false;   // CLOSED queued
};

WebSocketListener::WebSocketListener(std::size_t maxPacket, std::size_t maxConnections)
    : maxPacket_(maxPacket), maxConnections_(maxConnections), acceptor_(io_) {}

WebSocketListener::~WebSocketListener() {
  // The descriptor belongs to the caller of WaitWith; without the release it would be closed here.
  if (watched_) watched_->release();
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  for (auto& [key, connection] : connections_) {
    beast::get_lowest_layer(connection->stream).socket().close(ignored);
  }
  // Lets the handlers see their cancellation while the connections still exist.
  io_.poll();
}

bool WebSocketListener::Open(const std::string& bind, std::uint16_t port, std::string& error) {
  boost::system::error_code failure;
  auto address = asio::ip::make_address(bind, failure);
  if (failure) {
    error = "--bind " + bind + " is not an IP address";
    return false;
  }
  tcp::endpoint endpoint(address, port);
  acceptor_.open(endpoint.protocol(), failure);
  // Lets a restarted server bind while old connections on the port still linger. Each step runs
  // only if those before it succeeded, so failure keeps the first error.
  if (!failure) acceptor_.set_option(asio::socket_base::reuse_address(true), failure);
  if (!failure) acceptor_.bind(endpoint, failure);
  if (!failure) acceptor_.listen(asio::socket_base::max_listen_connections, failure);
  if (failure) {
    error = "cannot listen for WebSockets on " + bind + ":" + std::to_string(port) + ": " +
            failure.message();
    return false;
  }
  Accept();
  return true;
}

// The port really bound, which differs from the one asked for when that was 0. Gives 0 when the
// acceptor is not open.
std::uint16_t WebSocketListener::Port() const {
  boost::system::error_code failure;
  auto endpoint = acceptor_.local_endpoint(failure);
  return failure ? 0 : endpoint.port();
}

void WebSocketListener::Poll() {
  io_.poll();
  // An io_context that has run out of work counts as stopped, and later polls would do nothing
  // without the restart.
  io_.restart();
}

// Sleeps until the descriptor is readable, an event is queued or the time is up, so one thread can
// serve the sockets here and one from elsewhere. The descriptor is only borrowed, hence the
// release before another takes its place.
void WebSocketListener::WaitWith(int descriptor, std::chrono::milliseconds wait) {
  if (!watched_ || watched_->native_handle() != descriptor) {
    if (watched_) watched_->release();
    watched_.emplace(io_, descriptor);
  }
  bool readable = false;
  watched_->async_wait(asio::posix::descriptor_base::wait_read,
                       [&readable](boost::system::error_code) { readable = true; });
  const auto until = std::chrono::steady_clock::now() + wait;
  // run_one_until returns 0 when the time is up, which ends the loop.
  while (!readable && events_.empty() && io_.run_one_until(until) > 0) {
  }
  // The wait's handler runs (cancelled) before `readable` goes.
  watched_->cancel();
  io_.poll();
  io_.restart();
}

std::optional<WebSocketListener::Event> WebSocketListener::Next() {
  if (events_.empty()) return std::nullopt;
  Event event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void WebSocketListener::Accept() {
  acceptor_.async_accept([this](boost::system::error_code failure, tcp::socket socket) {
    // The acceptor was closed: the chain of accepts ends here, while other failures go on to the
    // next accept.
    if (failure == asio::error::operation_aborted) return;
    // Over the limit the socket is simply dropped, which closes it. Connections in handshake
    // count, as do closed ones not yet forgotten.
    if (!failure && connections_.size() < maxConnections_) {
      auto connection = std::make_shared<Connection>(std::move(socket));
      boost::system::error_code ignored;
      auto remote = beast::get_lowest_layer(connection->stream).socket().remote_endpoint(ignored);
      connection->address = remote.address().to_string() + ":" + std::to_string(remote.port());
      connections_[connection.get()] = connection;
      auto& stream = connection->stream;
      stream.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
      stream.read_message_max(maxPacket_);
      stream.binary(true);
      stream.async_accept([this, connection](boost::system::error_code handshake) {
        // A failed handshake queues CLOSED with no CONNECTED before it, so the owner must expect a
        // key it has not seen.
        if (handshake) return Closed(*connection);
        connection->open = true;
        events_.push_back({Event::Kind::CONNECTED, connection.get(), connection->address, {}});
        Read(connection);
      });
    }
    Accept();
  });
}

void WebSocketListener::Read(const std::shared_ptr<Connection>& connection) {
  connection->stream.async_read(
      connection->buffer, [this, connection](boost::system::error_code failure, std::size_t size) {
        if (failure) return Closed(*connection);
        bytesIn_ += size;
        // A text message is not of the protocol: the link goes.
        if (!connection->stream.got_binary()) {
          connection->buffer.consume(connection->buffer.size());
          CloseAfterQueued(connection.get());
          return;
        }
        auto data = connection->buffer.data();
        const auto* bytes = static_cast<const std::uint8_t*>(data.data());
        // While closing, packets are still read but no longer reported.
        if (!connection->closing) {
          events_.push_back(
              {Event::Kind::RECEIVED, connection.get(), {}, {bytes, bytes + data.size()}});
        }
        // The event has its own copy of the bytes. Without this the next message would be appended
        // to the old one.
        connection->buffer.consume(connection->buffer.size());
        Read(connection);
      });
}

// Packets for an unknown, unfinished or closing connection are dropped silently.
void WebSocketListener::Send(Key key, std::vector<std::uint8_t> packet) {
  auto it = connections_.find(key);
  if (it == connections_.end() || !it->second->open || it->second->closing) return;
  it->second->outbox.push_back(std::move(packet));
  if (!it->second->writing) Write(it->second);
}

// Sends the front packet and calls itself again when done, until the outbox is empty. Packet B
// sent while A is under way just waits: A's handler removes A and writes B. With nothing left, a
// closing connection starts its close handshake.
void WebSocketListener::Write(const std::shared_ptr<Connection>& connection) {
  if (connection->outbox.empty()) {
    if (connection->closing && connection->open) {
      connection->open = false;
      connection->writing = true;
      connection->stream.async_close(websocket::close_code::normal,
                                     [this, connection](boost::system::error_code) {
                                       connection->writing = false;
                                       Closed(*connection);
                                     });
    }
    return;
  }
  connection->writing = true;
  connection->stream.async_write(
      asio::buffer(connection->outbox.front()),
      [this, connection](boost::system::error_code failure, std::size_t size) {
        connection->writing = false;
        if (failure) return Closed(*connection);
        bytesOut_ += size;
        // Removed only now, because the write was reading from it.
        connection->outbox.pop_front();
        Write(connection);
      });
}

void WebSocketListener::CloseAfterQueued(Key key) {
  auto it = connections_.find(key);
  if (it == connections_.end() || it->second->closing) return;
  it->second->closing = true;
  // Before the handshake is done there is no WebSocket to close politely, so the socket goes at
  // once.
  if (!it->second->open) return Closed(*it->second);
  if (!it->second->writing) Write(it->second);
}

void WebSocketListener::Closed(Connection& connection) {
  // Closing the socket makes a pending read or write fail and come here again; the flag keeps
  // CLOSED to one.
  if (connection.closed) return;
  connection.closed = true;
  connection.open = false;
  boost::system::error_code ignored;
  beast::get_lowest_layer(connection.stream).socket().close(ignored);
  events_.push_back({Event::Kind::CLOSED, &connection, {}, {}});
}

// Frees the place under maxConnections_. The key must not be used afterwards.
void WebSocketListener::Forget(Key key) {
  connections_.erase(key);
}

// Returns the message bytes received since the last call and starts again from zero.
std::uint64_t WebSocketListener::TakeBytesIn() {
  return std::exchange(bytesIn_, 0);
}

std::uint64_t WebSocketListener::TakeBytesOut() {
  return std::exchange(bytesOut_, 0);
}

}  // namespace server
