// A community under load: N tallino-servers sharing their directory in one Redis (or one server
// with its own), and 2 x MATCHES players arriving at a steady pace, each asking the server of
// its number, at one of three levels. Prints the time to a match (from the start sent to the
// seat, a redirect to the server holding it included) of the players who found a waiting
// opponent, then the relay's messages per second and one-hop latency with every match passing
// calls back and forth; then one server is killed with SIGKILL, the hosts leave, and the share
// of matches that ended normally (the guest told HOST_LEFT) is counted, with any seat given
// twice.
//   community_bench [--servers N] [--redis] [--matches M] [--ramp S] [--seconds S]
//                   [--threads T] [--server PATH]
// --servers above 1 always shares through Redis; --redis with one server measures Redis alone.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "bench/net/load_client.h"
#include "net/enet_library.h"
#include "net/protocol.h"
#include "net/types.h"
#include "tests/server/redis_process.h"
#include "tests/support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

double Us(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

struct Server {
  std::unique_ptr<ChildProcess> process;
  std::uint16_t port = 0;
};

Server StartServer(const std::string& program, const std::string& redis) {
  std::vector<std::string> args = {"--port",
                                   "0",
                                   "--http-port",
                                   "0",
                                   "--rate",
                                   "1e9",
                                   "--burst",
                                   "1e9",
                                   "--max-peers",
                                   "4000",
                                   "--max-sessions",
                                   "4000",
                                   "--hello-timeout-ms",
                                   "60000",
                                   "--max-peers-per-address",
                                   "4000",
                                   "--max-sessions-per-address",
                                   "4000",
                                   "--max-hellos-per-address",
                                   "4000",
                                   "--connect-rate",
                                   "1e9",
                                   "--log-level",
                                   "warn",
                                   "--drain-timeout",
                                   "0"};
  if (!redis.empty()) args.insert(args.end(), {"--matchmaker", redis});
  ChildProcess::Options options;
  options.errorToOutput = true;
  Server server;
  // At warn level the listening line is not logged: the port is chosen here.
  server.port = FreeTcpPort();
  args[1] = std::to_string(server.port);
  server.process = std::make_unique<ChildProcess>(program, args, options);
  return server;
}

// One player: its link, where it stands, what it saw.
struct Player {
  std::size_t index = 0;
  ENetPeer* peer = nullptr;
  std::uint16_t port = 0;  // of the server asked last
  std::string ticket;
  Clock::time_point asked{};
  Clock::time_point seatedAt{};
  bool seated = false;
  bool failed = false;
  bool host = false;
  std::int32_t local = 0;
  bool joiner = false;  // seated beside a waiting host
  int joined = 0;       // host: the players who joined it
  int others = 0;       // the other players in the session now
  int mostOthers = 0;
  int redirects = 0;
  bool lostEarly = false;
  int lostPhase = -1;  // its link dropped before any server was killed
  int startsOk = 0;
  std::size_t seatedWith = 0;  // players in the session at the start result
  bool spawned = false;
  bool endedNormally = false;
  bool lost = false;
};

class Loader {
 public:
  Loader(std::size_t first, std::size_t count) {
    host_ = enet_host_create(nullptr, ENET_PROTOCOL_MAXIMUM_PEER_ID, 1, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
      players_.push_back(std::make_unique<Player>());
      players_.back()->index = first + i;
    }
  }
  ~Loader() { enet_host_destroy(host_); }

  std::vector<std::unique_ptr<Player>>& Players() { return players_; }

  void Connect(Player& p, std::uint16_t port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    p.peer = enet_host_connect(host_, &address, 1, 0);
    p.peer->data = &p;
    p.port = port;
  }

  void Send(Player& p, const net::Message& message) {
    if (!p.peer) return;
    const auto bytes = net::Encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(p.peer, 0, packet) != 0) enet_packet_destroy(packet);
  }

  void Call(Player& p) {
    char text[32];
    std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(NowNs()));
    Send(p, net::Rpc{1, p.host ? 0u : 1u, text});
  }

  void Poll(std::uint32_t waitMs) {
    ENetEvent event;
    int got = enet_host_service(host_, &event, waitMs);
    while (got > 0) {
      auto* p = static_cast<Player*>(event.peer->data);
      if (p && event.type == ENET_EVENT_TYPE_CONNECT) OnConnect(*p);
      if (p && event.type == ENET_EVENT_TYPE_DISCONNECT && p->peer == event.peer) {
        p->peer = nullptr;
        p->lost = true;
        p->lostEarly = !killed && !ending;
      }
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        if (p && p->peer == event.peer) OnPacket(*p, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
      }
      got = enet_host_check_events(host_, &event);
    }
    enet_host_flush(host_);
  }

  bool measuring = false;
  // Calls go back and forth only once every match is made, and stop before the hosts leave,
  // so that a leave goes out at once.
  bool calling = false;
  bool killed = false;
  bool ending = false;
  Samples relay;

 private:
  void OnConnect(Player& p) {
    Send(p, net::Hello{});
    net::StartGame start;
    start.properties.ints = {{"Level", static_cast<std::int32_t>(p.index / 2 % 3)}};
    start.ticket = p.ticket;
    Send(p, start);
  }

  void OnPacket(Player& p, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
    if (!decoded.message) return;
    const net::Message& m = *decoded.message;
    if (const auto* redirect = std::get_if<net::Redirect>(&m)) {
      p.ticket = redirect->ticket;
      ++p.redirects;
      p.peer->data = nullptr;
      enet_peer_disconnect(p.peer, 0);
      Connect(p, static_cast<std::uint16_t>(redirect->port));
    } else if (const auto* result = std::get_if<net::StartResult>(&m)) {
      if (!result->ok) {
        p.failed = true;
        return;
      }
      ++p.startsOk;
      p.seated = true;
      p.seatedAt = Clock::now();
      p.local = result->localPlayer;
      p.host = result->localPlayer == result->hostPlayer;
      p.joiner = !p.host;
      p.seatedWith = result->players.size();
      p.others = static_cast<int>(p.seatedWith) - 1;
      p.mostOthers = p.others;
    } else if (const auto* left = std::get_if<net::PlayerLeft>(&m)) {
      if (left->player != p.local) --p.others;
    } else if (const auto* joined = std::get_if<net::PlayerJoined>(&m)) {
      if (joined->player == p.local) return;
      p.mostOthers = std::max(p.mostOthers, ++p.others);
      if (!p.host) return;
      if (++p.joined == 1) {
        const std::uint8_t sa = net::RoleBits(net::Role::STATE_AUTHORITY);
        const std::uint8_t ia = net::RoleBits(net::Role::INPUT_AUTHORITY);
        Send(p, net::Spawn{{1, "Bench", 2, {{"ToClient", sa, ia}, {"ToHost", ia, sa}}, {}}});
      }
    } else if (std::holds_alternative<net::Spawned>(m)) {
      p.spawned = true;
      if (calling) Call(p);
    } else if (const auto* rpc = std::get_if<net::RpcDelivered>(&m)) {
      if (!calling) return;
      if (measuring) {
        relay.latencies.push_back(static_cast<double>(NowNs() - std::atoll(rpc->text.c_str())) /
                                  1000.0);
        ++relay.delivered;
      }
      Call(p);
    } else if (const auto* shutdown = std::get_if<net::Shutdown>(&m)) {
      p.endedNormally = shutdown->reason == net::ShutdownReason::HOST_LEFT;
    }
  }

  ENetHost* host_ = nullptr;
  std::vector<std::unique_ptr<Player>> players_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string program = TALLINO_SERVER;
  std::size_t servers = 4;
  bool useRedis = false;
  std::size_t matches = 1000;
  double ramp = 4;
  long seconds = 5;
  std::size_t threads = 4;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--servers" && more) servers = std::stoul(argv[++i]);
    if (arg == "--redis") useRedis = true;
    if (arg == "--matches" && more) matches = std::stoul(argv[++i]);
    if (arg == "--ramp" && more) ramp = std::stod(argv[++i]);
    if (arg == "--seconds" && more) seconds = std::stol(argv[++i]);
    if (arg == "--threads" && more) threads = std::stoul(argv[++i]);
    if (arg == "--server" && more) program = argv[++i];
  }
  useRedis = useRedis || servers > 1;
  net::EnetLibrary enet;
  std::unique_ptr<RedisProcess> redis;
  if (useRedis) redis = std::make_unique<RedisProcess>();
  std::vector<Server> community;
  for (std::size_t s = 0; s < servers; ++s) {
    community.push_back(StartServer(program, redis ? redis->Url() : ""));
  }
  std::this_thread::sleep_for(1s);
  const std::size_t players = matches * 2;
  std::printf("%zu server(s)%s, %zu matches (%zu players over %.1f s), %zu loader threads\n",
              servers, redis ? " sharing one Redis" : " with its own directory", matches, players,
              ramp, threads);

  std::vector<std::unique_ptr<Loader>> loaders;
  for (std::size_t t = 0; t < threads; ++t) {
    const std::size_t first = players * t / threads;
    loaders.push_back(std::make_unique<Loader>(first, players * (t + 1) / threads - first));
  }
  std::barrier sync(static_cast<std::ptrdiff_t>(threads));
  std::atomic<bool> killed{false};
  const auto t0 = Clock::now() + 200ms;
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      Loader& load = *loaders[t];
      auto& mine = load.Players();
      // Arrivals at a steady pace, each at the server of its number.
      std::size_t next = 0;
      // A player not seated 10 s after the last arrival counts as not matched.
      const auto until = Clock::now() + std::chrono::duration<double>(ramp) + 10s;
      while (Clock::now() < until) {
        const auto now = Clock::now();
        while (next < mine.size() &&
               now >= t0 + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(ramp * mine[next]->index / players))) {
          Player& p = *mine[next++];
          p.asked = Clock::now();
          // The pair's first player asks the server where it will host, the second
          // the next one, to be sent back there.
          load.Connect(p, community[(p.index / 2 + p.index % 2) % servers].port);
        }
        load.Poll(1);
        if (next == mine.size() && std::all_of(mine.begin(), mine.end(), [](const auto& p) {
              return p->failed || (p->seated && (!p->host || p->joined > 0));
            })) {
          break;
        }
      }
      sync.arrive_and_wait();
      // Every match passes calls back and forth; after a second of warm-up, they are counted.
      load.calling = true;
      for (auto& p : mine) {
        if (p->spawned) load.Call(*p);
      }
      const auto warm = Clock::now() + 1s;
      const auto measured = warm + std::chrono::seconds(seconds);
      while (Clock::now() < measured) {
        load.measuring = Clock::now() >= warm;
        load.Poll(0);
      }
      load.measuring = false;
      sync.arrive_and_wait();
      if (t == 0 && servers > 1) {
        community[0].process->Kill();
        killed = true;
      }
      load.killed = servers > 1;
      // A few seconds on with a server gone, then every host leaves: a match still standing
      // ends with HOST_LEFT for its guest.
      const auto after = Clock::now() + 3s;
      while (Clock::now() < after) load.Poll(1);
      load.calling = false;
      load.ending = true;
      const auto quiet = Clock::now() + 500ms;
      while (Clock::now() < quiet) load.Poll(1);
      sync.arrive_and_wait();
      for (auto& p : mine) {
        if (p->host && p->peer) enet_peer_disconnect(p->peer, 0);
      }
      const auto end = Clock::now() + 5s;
      while (Clock::now() < end) load.Poll(1);
    });
  }
  for (std::thread& worker : workers) worker.join();

  Samples toMatch;
  std::size_t seated = 0, failed = 0, twice = 0, normal = 0, joiners = 0, redirected = 0,
              lostEarly = 0, survivors = 0, survivorsNormal = 0, unseatedLost = 0;
  Samples relay;
  for (auto& load : loaders) {
    relay.delivered += load->relay.delivered;
    relay.latencies.insert(relay.latencies.end(), load->relay.latencies.begin(),
                           load->relay.latencies.end());
    for (auto& p : load->Players()) {
      seated += p->seated ? 1 : 0;
      unseatedLost += !p->seated && p->lost ? 1 : 0;
      failed += p->failed ? 1 : 0;
      if (p->startsOk > 1 || p->mostOthers > 1 || p->seatedWith > 2) ++twice;
      redirected += p->redirects > 0 ? 1 : 0;
      lostEarly += p->lostEarly ? 1 : 0;
      if (p->joiner) {
        ++joiners;
        toMatch.latencies.push_back(Us(p->seatedAt - p->asked) / 1000.0);
        if (p->endedNormally) ++normal;
        if (killed && p->port != community[0].port) {
          ++survivors;
          if (p->endedNormally) ++survivorsNormal;
        }
      }
    }
  }
  std::printf(
      "seated %zu of %zu players (%zu refused, %zu sent to another server), %zu matches made; "
      "%zu links lost before the end (%zu of them unseated)\n",
      seated, players, failed, redirected, joiners, lostEarly, unseatedLost);
  std::printf("time to a match (the player finding an opponent): p50 %.2f ms, p99 %.2f ms\n",
              toMatch.Percentile(0.5), toMatch.Percentile(0.99));
  std::printf("relay: %.0f messages/s, one hop p50 %.1f us, p99 %.1f us\n",
              static_cast<double>(relay.delivered) / static_cast<double>(seconds),
              relay.Percentile(0.5), relay.Percentile(0.99));
  std::printf("%s: %zu of %zu matches ended normally (%.1f %%), %zu seats given twice\n",
              killed ? "one server killed" : "no server killed", normal, joiners,
              joiners ? 100.0 * static_cast<double>(normal) / static_cast<double>(joiners) : 0.0,
              twice);
  if (killed) {
    std::printf("  on the servers left: %zu of %zu matches ended normally\n", survivorsNormal,
                survivors);
  }
  for (std::size_t s = killed ? 1 : 0; s < community.size(); ++s) community[s].process->Stop();
  return 0;
}
