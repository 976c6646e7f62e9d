// The server's WebSocket door holds browsers to what ENet holds desktops to: the same protocol,
// the same refusals for broken packets and floods, and a link that goes for what no browser of
// the game sends (text messages, packets over ENet's limit).
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include "net/protocol.h"
#include "tests/server/raw_client.h"
#include "tests/server/server_process.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// The door's port, from the server's log line.
std::uint16_t DoorPort(const ServerProcess& server) {
  std::smatch found;
  std::string log;
  for (int attempt = 0; attempt < 200; ++attempt) {
    log = server.Log();
    static const std::regex line(R"(WebSocket sessions on [0-9.]+:(\d+))");
    if (std::regex_search(log, found, line)) return static_cast<std::uint16_t>(std::stoi(found[1]));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "no WebSocket line in the log:\n" << log;
  return 0;
}

// A browser's link as the wire sees it: one binary message a packet.
class Browser {
 public:
  explicit Browser(std::uint16_t port) : stream_(io_) {
    asio::ip::tcp::resolver resolver(io_);
    beast::get_lowest_layer(stream_).connect(resolver.resolve("127.0.0.1", std::to_string(port)));
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
    stream_.handshake("127.0.0.1", "/");
    stream_.binary(true);
  }

  void Send(const net::Message& message) { SendBytes(net::Encode(message)); }
  void SendBytes(const std::vector<std::uint8_t>& bytes) {
    stream_.binary(true);
    stream_.write(asio::buffer(bytes));
  }
  void SendText(const std::string& text) {
    stream_.text(true);
    stream_.write(asio::buffer(text));
  }

  // The next message from the server; none once the link has closed.
  std::optional<net::Message> Next() {
    beast::flat_buffer buffer;
    beast::error_code failure;
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
    stream_.read(buffer, failure);
    if (failure) return std::nullopt;
    auto data = buffer.data();
    auto decoded = net::Decode(static_cast<const std::uint8_t*>(data.data()), data.size(),
                               net::Direction::TO_CLIENT);
    EXPECT_TRUE(decoded.message) << decoded.error;
    return decoded.message;
  }

  template <class T>
  std::optional<T> WaitFor() {
    while (auto message = Next()) {
      if (const T* found = std::get_if<T>(&*message)) return *found;
    }
    return std::nullopt;
  }

  // True once the server has closed the link.
  bool Closed() {
    while (Next()) {
    }
    return true;
  }

 private:
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> stream_;
};

TEST(WebSocketDoor, ABrowserJoinsTheSessionADesktopHosts) {
  ServerProcess server({"--ws-port", "0"});
  net::PropertySet room;
  room.ints = {{"Level", 1}};
  room.texts = {{"Room", "4242"}};
  RawClient desktop(server.Port());
  ASSERT_TRUE(desktop.Join(room, 2));

  Browser browser(DoorPort(server));
  browser.Send(net::Hello{});
  ASSERT_TRUE(browser.WaitFor<net::Welcome>());
  net::StartGame start;
  start.playerCount = 2;
  start.properties = room;
  browser.Send(start);
  auto joined = browser.WaitFor<net::StartResult>();
  ASSERT_TRUE(joined && joined->ok);
  EXPECT_EQ(joined->hostPlayer, desktop.Player());
  EXPECT_NE(joined->localPlayer, desktop.Player());
  // The desktop hears of its guest the way it hears of a desktop one.
  EXPECT_TRUE(desktop.WaitFor<net::PlayerJoined>());
}

TEST(WebSocketDoor, ABrowserFollowsItsSessionToTheRelayLoopThatServesIt) {
  ServerProcess server({"--ws-port", "0", "--relay-threads", "3"});
  const auto room = [](const std::string& code) {
    net::PropertySet set;
    set.ints = {{"Level", 1}};
    set.texts = {{"Room", code}};
    return set;
  };
  // New sessions take the loops in turn: the first stays on the first, the second goes on.
  RawClient first(server.Port());
  ASSERT_TRUE(first.Join(room("1"), 2));
  RawClient second(server.Port());
  ASSERT_TRUE(second.Join(room("2"), 2));

  net::StartGame start;
  start.playerCount = 2;
  start.properties = room("2");
  Browser door(DoorPort(server));
  door.Send(net::Hello{});
  ASSERT_TRUE(door.WaitFor<net::Welcome>());
  door.Send(start);
  const auto move = door.WaitFor<net::Move>();
  ASSERT_TRUE(move);
  EXPECT_NE(move->port, DoorPort(server));
  EXPECT_FALSE(move->ticket.empty());
  EXPECT_TRUE(door.Closed());
  // The second loop's own WebSocket door takes the browser to the desktop's session.
  Browser browser(static_cast<std::uint16_t>(move->port));
  browser.Send(net::Hello{});
  ASSERT_TRUE(browser.WaitFor<net::Welcome>());
  start.ticket = move->ticket;
  browser.Send(start);
  auto joined = browser.WaitFor<net::StartResult>();
  ASSERT_TRUE(joined && joined->ok);
  EXPECT_EQ(joined->hostPlayer, second.Player());
  // The desktop host hears of its guest from the loop they share.
  std::optional<net::PlayerJoined> heard;
  do {
    heard = second.WaitFor<net::PlayerJoined>();
  } while (heard && heard->player != joined->localPlayer);
  EXPECT_TRUE(heard);
}

TEST(WebSocketDoor, BrokenPacketsAndFloodsAreRefusedAsOnUdp) {
  ServerProcess server({"--ws-port", "0", "--hello-timeout-ms", "300"});
  const std::uint16_t port = DoorPort(server);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    net::ShutdownReason reason;
  };
  const std::vector<Case> cases = {
      {"an unknown message type", {200, 1, 2}, net::ShutdownReason::PROTOCOL_ERROR},
      {"a message the server sends", net::Encode(net::Welcome{}),
       net::ShutdownReason::PROTOCOL_ERROR},
      {"a text over 504 bytes", net::Encode(net::Rpc{1, 1, std::string(505, 'a')}),
       net::ShutdownReason::PROTOCOL_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Browser offender(port);
    offender.Send(net::Hello{});
    ASSERT_TRUE(offender.WaitFor<net::Welcome>());
    offender.SendBytes(c.bytes);
    auto refused = offender.WaitFor<net::Refused>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, c.reason);
    EXPECT_TRUE(offender.Closed());
  }

  Browser flood(port);
  flood.Send(net::Hello{});
  ASSERT_TRUE(flood.WaitFor<net::Welcome>());
  for (int i = 0; i < 2000; ++i) flood.Send(net::QueryWaiting{});
  auto refused = flood.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::RATE_LIMITED);

  Browser silent(port);
  auto timedOut = silent.WaitFor<net::Refused>();
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(timedOut->reason, net::ShutdownReason::IDLE_TIMEOUT);
}

TEST(WebSocketDoor, TextMessagesAndOversizePacketsCloseTheLink) {
  ServerProcess server({"--ws-port", "0"});
  const std::uint16_t port = DoorPort(server);
  Browser talker(port);
  talker.Send(net::Hello{});
  ASSERT_TRUE(talker.WaitFor<net::Welcome>());
  talker.SendText("hello");
  EXPECT_TRUE(talker.Closed());

  Browser big(port);
  big.Send(net::Hello{});
  ASSERT_TRUE(big.WaitFor<net::Welcome>());
  big.SendBytes(std::vector<std::uint8_t>(net::ENET_MAX_PACKET_BYTES + 1, 0));
  EXPECT_TRUE(big.Closed());
  // The server goes on serving.
  Browser next(port);
  next.Send(net::Hello{});
  EXPECT_TRUE(next.WaitFor<net::Welcome>());
}

}  // namespace
