// The relay through tallino-server over its two doors in the same run: pairs of peers passing a
// remote call back and forth, once over ENet and once over WebSocket (as browsers connect).
// Prints messages per second and the one-hop latency (sender to receiver, through the server) of
// each, and the WebSocket p99 against ENet's.
//   websocket_relay_bench [--matches N] [--seconds S] [--server PATH]
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/net/load_client.h"
#include "bench/net/relay_load.h"
#include "net/enet_library.h"
#include "net/protocol.h"
#include "net/types.h"

// Starts the server as a child process, reads its ports from its log, then runs the same Relay
// first over LoadClient and afterwards over WebSocketLoad, so the two never compete for the
// machine while measured. Relay needs only Send and Poll from a load; both packet handling and the
// replies happen inside Poll, on the calling thread. The loads and the child are locals of main,
// so leaving its try block by a return or an exception stops the server too.
extern char** environ;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using bench::Clock;
using bench::OnPacket;
using namespace std::chrono_literals;

// Many WebSocket connections to one server on one thread, with LoadClient's calls.
class WebSocketLoad {
 public:
  // Connects and shakes hands one connection after another, blocking. The hello and the first read
  // are only started here; their completions run in the first Poll.
  WebSocketLoad(std::uint16_t port, std::size_t connections) {
    asio::ip::tcp::resolver resolver(io_);
    auto endpoints = resolver.resolve("127.0.0.1", std::to_string(port));
    for (std::size_t c = 0; c < connections; ++c) {
      auto link = std::make_unique<Link>(io_);
      beast::get_lowest_layer(link->stream).connect(endpoints);
      link->stream.handshake("127.0.0.1", "/");
      // The encoded messages are raw bytes, and a WebSocket text message must be valid UTF-8.
      link->stream.binary(true);
      links_.push_back(std::move(link));
      Send(c, net::Encode(net::Hello{}));
      Read(c);
    }
  }

  // A Beast stream allows one async_write at a time, so bytes sent during a write wait in the
  // outbox, and that write's completion picks them up.
  void Send(std::size_t c, std::vector<std::uint8_t> bytes) {
    links_[c]->outbox.push_back(std::move(bytes));
    if (!links_[c]->writing) Write(c);
  }

  void Poll(std::uint32_t waitMs, const OnPacket& onPacket) {
    // Held by address only: handlers run nowhere but in the calls below, while the caller's
    // callback is still alive.
    onPacket_ = &onPacket;
    if (waitMs > 0) {
      // Lasts the whole waitMs even when packets arrive early, handling them as they come.
      io_.run_for(std::chrono::milliseconds(waitMs));
    } else {
      io_.poll();
    }
    // A context that ran out of work stays stopped, and the next run would return at once without
    // this.
    io_.restart();
  }

 private:
  // Kept behind a unique_ptr, so that pending operations keep a valid stream and buffer while
  // links_ grows.
  struct Link {
    explicit Link(asio::io_context& io) : stream(io) {}
    websocket::stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    std::deque<std::vector<std::uint8_t>> outbox;
    bool writing = false;
  };

  // Keeps one read pending per connection by starting the next from its own completion; an error
  // ends the chain.
  void Read(std::size_t c) {
    links_[c]->stream.async_read(
        links_[c]->buffer, [this, c](beast::error_code failure, std::size_t) {
          if (failure) return;
          auto data = links_[c]->buffer.data();
          if (onPacket_)
            (*onPacket_)(c, static_cast<const std::uint8_t*>(data.data()), data.size());
          // Only after the callback, which reads straight from this buffer. Left in place, the
          // bytes would stand in front of the next message.
          links_[c]->buffer.consume(links_[c]->buffer.size());
          Read(c);
        });
  }

  void Write(std::size_t c) {
    Link& link = *links_[c];
    if (link.outbox.empty()) return;
    link.writing = true;
    // The buffer only points at the front message, so it stays in the outbox until the completion
    // pops it. A push_back on a deque leaves that element where it is.
    link.stream.async_write(asio::buffer(link.outbox.front()),
                            [this, c](beast::error_code failure, std::size_t) {
                              links_[c]->writing = false;
                              if (failure) return;
                              links_[c]->outbox.pop_front();
                              Write(c);
                            });
  }

  // Declared before links_ so that it is destroyed after the streams that use it.
  asio::io_context io_;
  std::vector<std::unique_ptr<Link>> links_;
  const OnPacket* onPacket_ = nullptr;
};

// The server child, stopped when the object goes, however the run ends.
struct Server {
  pid_t pid = -1;
  std::uint16_t udp = 0;
  std::uint16_t webSocket = 0;
  Server() = default;
  // The source gives up its pid, or its destructor would stop the child that the new object now
  // owns.
  Server(Server&& other) noexcept
      : pid(std::exchange(other.pid, -1)), udp(other.udp), webSocket(other.webSocket) {}
  ~Server() { Stop(); }
  void Stop() {
    // Also keeps kill from a pid of 0 or -1, which would signal a whole group of processes.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Makes a second Stop do nothing: main calls it, and the destructor calls it again.
    pid = -1;
  }
};

Server StartServer(const std::string& program) {
  const std::string log = "/tmp/tallino-ws-bench-" + std::to_string(getpid()) + ".log";
  const int fd = open(log.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  std::vector<std::string> args = {
      program, "--port",  "0",   "--http-port",     "0", "--ws-port", "0", "--rate",
      "1e9",   "--burst", "1e9", "--drain-timeout", "0"};
  // Points into the strings of args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  // Owns the child from the spawn on, so the throw below stops it as well.
  Server server;
  if (posix_spawn(&server.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    std::exit(1);
  }
  close(fd);
  const std::regex udp(R"(listening on [0-9.]+:(\d+))");
  const std::regex webSocket(R"(WebSocket sessions on [0-9.]+:(\d+))");
  // Rereads the whole log every 10 ms until both ports are found, for about 5 s at most.
  for (int i = 0; i < 500 && (server.udp == 0 || server.webSocket == 0); ++i) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::smatch match;
    if (std::regex_search(s, match, udp)) server.udp = std::stoi(match[1]);
    if (std::regex_search(s, match, webSocket)) server.webSocket = std::stoi(match[1]);
    std::this_thread::sleep_for(10ms);
  }
  // Removes just the name; the child goes on writing to its open file.
  std::remove(log.c_str());
  if (server.udp == 0 || server.webSocket == 0) throw bench::Failure("no ports from the server");
  return server;
}

// Every pair meets in a session of its own, the host spawns the object, the first call goes,
// then the pairs pass calls back and forth for `seconds` after a second of warm-up.
template <class Load>
Samples Relay(Load& load, std::size_t first, std::size_t matches, std::chrono::seconds seconds) {
  bench::SetUpMatches(load, first, matches);
  // One call per pair starts the exchange, and each arrival sends one back, so 100 matches keep
  // 100 calls under way. The message rate therefore follows from the latency.
  for (std::size_t i = 0; i < matches; ++i) load.Send(2 * i, bench::Call(0));

  Samples samples;
  const auto measureFrom = Clock::now() + 1s;
  const auto until = measureFrom + seconds;
  const OnPacket relay = [&](std::size_t c, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
    if (!decoded.message) return;
    const auto* rpc = std::get_if<net::RpcDelivered>(&*decoded.message);
    if (!rpc) return;
    // Answers during warm-up too, since a pair that skipped one reply would fall silent.
    load.Send(c,
              bench::Call(c % 2 == 0 ? 0 : 1));  // the host calls the client, the client the host
    if (Clock::now() < measureFrom) return;
    // Sender and receiver share this process's steady clock, so the difference is a true one-hop
    // time: 250000 ns is recorded as 250.0 us.
    samples.latencies.push_back(static_cast<double>(bench::NowNs() - bench::SentAt(rpc->text)) /
                                1000.0);
    ++samples.delivered;
  };
  while (Clock::now() < until) load.Poll(0, relay);
  return samples;
}

void Print(const char* door, Samples& samples, long seconds) {
  std::printf("%10s %12.0f %9.1f %9.1f\n", door,
              static_cast<double>(samples.delivered) / static_cast<double>(seconds),
              samples.Percentile(0.5), samples.Percentile(0.99));
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = TALLINO_SERVER;
  long seconds = 5;
  std::size_t matches = 100;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--matches") == 0 && i + 1 < argc) matches = std::stoul(argv[++i]);
    if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) program = argv[++i];
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atol(argv[++i]);
  }
  try {
    // Declared first, so it outlives the ENet load below.
    net::EnetLibrary enet;
    const std::chrono::seconds time(seconds);
    Server server = StartServer(program);
    LoadClient enetLoad(server.udp, matches * 2, net::Encode(net::Hello{}));
    if (!enetLoad.ConnectAll(20s)) return 1;
    Samples overEnet = Relay(enetLoad, 0, matches, time);
    WebSocketLoad webSocketLoad(server.webSocket, matches * 2);
    // Match numbers go on where the ENet run ended: with 100 matches, 0 to 99 there and 100 to 199
    // here, so no pair asks for a number already used.
    Samples overWebSocket = Relay(webSocketLoad, matches, matches, time);
    server.Stop();
    std::printf("%zu matches, %ld s measured after 1 s of warm-up, one loader thread each\n",
                matches, seconds);
    std::printf("%10s %12s %9s %9s\n", "door", "messages/s", "p50 us", "p99 us");
    Print("ENet", overEnet, seconds);
    Print("WebSocket", overWebSocket, seconds);
    std::printf("WebSocket p99 / ENet p99: %.2fx\n",
                overWebSocket.Percentile(0.99) / overEnet.Percentile(0.99));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "websocket_relay_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
