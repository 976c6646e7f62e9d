// Load generator: many matches in one process, each a pair of connections passing one message
// back and forth through tallino-server (a remote call relayed host -> client -> host), side by
// side with the same load on a raw ENet echo server. Prints relayed messages per second and the
// one-hop latency (sender to receiver, through the server) at each match count, then the
// server's memory per idle session.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include <enet/enet.h>

#include "bench/net/load_client.h"
#include "net/enet_library.h"
#include "net/protocol.h"
#include "net/types.h"
#include "tests/support/child_process.h"

namespace {

using Clock = LoadClient::Clock;
using namespace std::chrono_literals;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// A call as the match flow sends it: a short text, here the send time.
std::vector<std::uint8_t> Call(std::uint32_t rpc) {
  char text[32];
  std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(NowNs()));
  return net::Encode(net::Rpc{1, rpc, text});
}

struct Child {
  std::unique_ptr<ChildProcess> process;
  std::uint16_t port = 0;
  pid_t Pid() const { return process->Pid(); }
  void Stop() { process->Stop(); }
};

// Waits for the child's first line naming its port; the bench cannot go on without it.
std::uint16_t ListeningPort(const ChildProcess& process) {
  const std::regex listening(R"(listening on [0-9.]+:(\d+))");
  std::uint16_t port = 0;
  process.WaitForOutput(
      [&](const std::string& output) {
        std::smatch match;
        if (!std::regex_search(output, match, listening)) return false;
        port = static_cast<std::uint16_t>(std::stoi(match[1]));
        return true;
      },
      30);
  if (port == 0) {
    std::fprintf(stderr, "no port from the child: %s\n", process.Out().c_str());
    std::exit(1);
  }
  return port;
}

// A raw ENet echo server in a child process: every packet goes back to its sender.
Child StartEcho() {
  Child child;
  child.process = std::make_unique<ChildProcess>([] {
    net::EnetLibrary enet;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetHost* host = enet_host_create(&address, ENET_PROTOCOL_MAXIMUM_PEER_ID, 1, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(bound.port));
    std::fflush(stdout);
    for (;;) {
      ENetEvent event;
      int got = enet_host_service(host, &event, 10);
      while (got > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          ENetPacket* copy = enet_packet_create(event.packet->data, event.packet->dataLength,
                                                ENET_PACKET_FLAG_RELIABLE);
          enet_peer_send(event.peer, 0, copy);
          enet_packet_destroy(event.packet);
        }
        got = enet_host_check_events(host, &event);
      }
      enet_host_flush(host);
    }
    return 0;
  });
  child.port = ListeningPort(*child.process);
  return child;
}

Child StartServer(const std::string& program) {
  const std::vector<std::string> args = {
      "--port", "0", "--http-port", "0", "--rate", "1e9", "--burst", "1e9", "--max-peers", "4000",
      "--max-sessions", "4000",
      // 2,000 connections opening at once keep the loader busy
      // for longer than the default 5 s to say hello
      "--hello-timeout-ms", "60000",
      // and every one of them comes from 127.0.0.1
      "--max-peers-per-address", "4000", "--max-sessions-per-address", "4000",
      "--max-hellos-per-address", "4000", "--connect-rate", "1e9"};
  ChildProcess::Options options;
  options.errorToOutput = true;
  Child child;
  child.process = std::make_unique<ChildProcess>(program, args, options);
  child.port = ListeningPort(*child.process);
  return child;
}

long RssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Runs the pairs for `warm` then `measure`, counting each delivery and its latency.
template <class React>
Samples Drive(LoadClient& load, std::chrono::seconds warm, std::chrono::seconds measure,
              React react) {
  Samples samples;
  bool measuring = false;
  const auto start = Clock::now();
  const auto measureFrom = start + warm;
  const auto until = measureFrom + measure;
  while (Clock::now() < until) {
    if (!measuring && Clock::now() >= measureFrom) measuring = true;
    load.Poll(0, [&](std::size_t c, const std::uint8_t* data, std::size_t size) {
      const std::int64_t sent = react(c, data, size);
      if (sent > 0 && measuring) {
        samples.latencies.push_back(static_cast<double>(NowNs() - sent) / 1000.0);
        ++samples.delivered;
      }
    });
  }
  return samples;
}

std::int64_t SentAt(const std::string& text) {
  return std::atoll(text.c_str());
}

// One loader thread's share: `matches` pairs from `first` on, set up, then driven in step with
// the other threads (`ready` holds them until every share is set up).
Samples RunEcho(std::uint16_t port, std::size_t, std::size_t matches, std::chrono::seconds seconds,
                std::latch& ready) {
  LoadClient load(port, matches * 2);
  if (!load.ConnectAll(20s)) std::exit(1);
  ready.arrive_and_wait();
  for (std::size_t i = 0; i < matches; ++i) load.Send(2 * i, Call(0));
  // The echo comes back to its sender; the partner sends next, as in a relayed pair.
  return Drive(load, 1s, seconds, [&](std::size_t c, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_SERVER);
    load.Send(c ^ 1, Call(0));
    return decoded.message ? SentAt(std::get<net::Rpc>(*decoded.message).text) : 0;
  });
}

// Polls until `done`; a load that never gets there ends the run with a message.
void PollUntil(LoadClient& load, const LoadClient::OnPacket& onPacket,
               const std::function<bool()>& done) {
  const auto until = Clock::now() + 30s;
  while (!done()) {
    if (Clock::now() > until) {
      std::fprintf(stderr, "the load did not get set up in 30 s\n");
      std::exit(1);
    }
    load.Poll(5, onPacket);
  }
}

// Every pair meets in a session of its own, the host spawns the object, and the first call goes.
void SetUpMatches(LoadClient& load, std::size_t first, std::size_t matches) {
  std::size_t started = 0;
  const auto count = [&](std::size_t, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
    if (decoded.message && std::holds_alternative<net::StartResult>(*decoded.message)) ++started;
    if (decoded.message && std::holds_alternative<net::Spawned>(*decoded.message)) ++started;
  };
  for (int side = 0; side < 2; ++side) {
    for (std::size_t i = 0; i < matches; ++i) {
      net::StartGame start;
      start.properties.ints = {{"Match", static_cast<std::int32_t>(first + i)}};
      load.Send(2 * i + side, net::Encode(start));
    }
    PollUntil(load, count, [&] { return started >= matches * (side + 1); });
  }
  const std::uint8_t sa = net::RoleBits(net::Role::STATE_AUTHORITY);
  const std::uint8_t ia = net::RoleBits(net::Role::INPUT_AUTHORITY);
  for (std::size_t i = 0; i < matches; ++i) {
    load.Send(
        2 * i,
        net::Encode(net::Spawn{{1, "Bench", 2, {{"ToClient", sa, ia}, {"ToHost", ia, sa}}, {}}}));
  }
  PollUntil(load, count, [&] { return started >= matches * 3; });
}

Samples RunRelay(std::uint16_t port, std::size_t first, std::size_t matches,
                 std::chrono::seconds seconds, std::latch& ready) {
  // Each connection says hello at once, as a runner does: the server sends a silent one away.
  LoadClient load(port, matches * 2, net::Encode(net::Hello{}));
  if (!load.ConnectAll(20s)) std::exit(1);
  SetUpMatches(load, first, matches);
  ready.arrive_and_wait();
  for (std::size_t i = 0; i < matches; ++i) load.Send(2 * i, Call(0));
  return Drive(load, 1s, seconds, [&](std::size_t c, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
    if (!decoded.message) return std::int64_t{0};
    const auto* rpc = std::get_if<net::RpcDelivered>(&*decoded.message);
    if (!rpc) return std::int64_t{0};
    load.Send(c, Call(c % 2 == 0 ? 0 : 1));  // the host calls the client, the client the host
    return SentAt(rpc->text);
  });
}

// Splits the matches over `threads` loader threads, each with its own ENet host.
template <class Run>
Samples Parallel(std::size_t threads, std::size_t matches, Run run) {
  std::vector<Samples> shares(threads);
  std::vector<std::thread> workers;
  std::latch ready(static_cast<std::ptrdiff_t>(threads));
  for (std::size_t t = 0; t < threads; ++t) {
    const std::size_t first = matches * t / threads;
    const std::size_t count = matches * (t + 1) / threads - first;
    workers.emplace_back([&, t, first, count] { shares[t] = run(first, count, ready); });
  }
  Samples all;
  for (std::size_t t = 0; t < threads; ++t) {
    workers[t].join();
    all.delivered += shares[t].delivered;
    all.latencies.insert(all.latencies.end(), shares[t].latencies.begin(),
                         shares[t].latencies.end());
  }
  return all;
}

void IdleSessionMemory(const std::string& program, std::size_t sessions) {
  Child server = StartServer(program);
  std::this_thread::sleep_for(200ms);
  const long base = RssKiB(server.Pid());
  std::size_t answers = 0;  // start results and joins
  const auto count = [&](std::size_t, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
    if (decoded.message && !std::holds_alternative<net::Welcome>(*decoded.message)) ++answers;
  };
  LoadClient load(server.port, sessions, net::Encode(net::Hello{}));
  if (!load.ConnectAll(20s)) std::exit(1);
  for (int i = 0; i < 20; ++i) load.Poll(10, count);
  const long peers = RssKiB(server.Pid());
  for (std::size_t i = 0; i < sessions; ++i) {
    net::StartGame start;
    start.properties.ints = {{"Level", static_cast<std::int32_t>(i % 3)}};
    start.properties.texts = {{"Room", std::to_string(10000 + i)}};
    load.Send(i, net::Encode(start));
  }
  PollUntil(load, count, [&] { return answers >= sessions * 2; });
  for (int i = 0; i < 20; ++i) load.Poll(10, count);
  const long withSessions = RssKiB(server.Pid());
  std::printf("\nidle sessions: %zu, each with its waiting host\n", sessions);
  std::printf("  server RSS: %ld KiB at start, %ld KiB with the peers, %ld KiB with sessions\n",
              base, peers, withSessions);
  std::printf("  per idle session: %.2f KiB (session alone), %.2f KiB (with its peer)\n",
              static_cast<double>(withSessions - peers) / static_cast<double>(sessions),
              static_cast<double>(withSessions - base) / static_cast<double>(sessions));
  server.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = TALLINO_SERVER;
  long seconds = 5;
  std::size_t threads = 4;
  std::vector<std::size_t> counts = {100, 1000};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) threads = std::atol(argv[++i]);
    if (std::strcmp(argv[i], "--matches") == 0 && i + 1 < argc) counts = {std::stoul(argv[++i])};
    if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) program = argv[++i];
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atol(argv[++i]);
  }
  net::EnetLibrary enet;
  std::printf("%zu loader threads, %ld s measured after 1 s of warm-up\n", threads, seconds);
  std::printf("%8s %7s %12s %9s %9s\n", "matches", "target", "messages/s", "p50 us", "p99 us");
  for (std::size_t matches : counts) {
    Child echo = StartEcho();
    const std::chrono::seconds time(seconds);
    Samples e = Parallel(threads, matches, [&](std::size_t first, std::size_t count, auto& ready) {
      return RunEcho(echo.port, first, count, time, ready);
    });
    echo.Stop();
    Child server = StartServer(program);
    Samples r = Parallel(threads, matches, [&](std::size_t first, std::size_t count, auto& ready) {
      return RunRelay(server.port, first, count, time, ready);
    });
    server.Stop();
    const double es = static_cast<double>(e.delivered) / static_cast<double>(seconds);
    const double rs = static_cast<double>(r.delivered) / static_cast<double>(seconds);
    const double ep99 = e.Percentile(0.99);
    const double rp99 = r.Percentile(0.99);
    std::printf("%8zu %7s %12.0f %9.1f %9.1f\n", matches, "echo", es, e.Percentile(0.5), ep99);
    std::printf("%8zu %7s %12.0f %9.1f %9.1f\n", matches, "relay", rs, r.Percentile(0.5), rp99);
    std::printf("%8s %7s %11.2fx %9s %8.2fx\n", "", "ratio", rs / es, "", rp99 / ep99);
  }
  IdleSessionMemory(program, 1000);
  return 0;
}
