// A community under load: N tallino-servers sharing their directory in one Redis (or one server
// with its own), and 2 x MATCHES players arriving at a steady pace, each asking the server of
// its number, at one of three levels. Prints the time to a match (from the start sent to the
// seat, a redirect to the server holding it included) of the players who found a waiting
// opponent; then the relay under an open load, every player of every match sending RATE calls a
// second whatever the answers, so that each community count carries the same offered load:
// messages delivered a second (and per match), one-hop latency, calls lost, UDP receive-buffer
// drops of the servers' and the load's sockets; then, still under load, one server is killed
// with SIGKILL, the hosts leave, and the share of matches that ended normally (the guest told
// HOST_LEFT) is counted, with any seat given twice. Every link that dropped before the kill is
// reported with what the load saw of it: how long since that link last heard anything, and the
// longest stall of the load's own service loop.
//   community_bench [--servers N,..] [--runs R] [--matches M] [--rate CALLS_PER_PEER_S]
//                   [--ramp S] [--seconds S] [--threads T] [--redis] [--server PATH]
//                   [--logs DIR] [--server-log-level LEVEL] [--same-server] [--moved-socket]
//                   [--server-arg ARG]...
// Each run goes through the counts (4,1 unless given), in turn first; then the medians, and the
// first count's figures per match against the last's. A count above 1 always shares through
// Redis; --redis with one server measures Redis alone. --same-server sends each guest to its
// host's server (no redirects), to tell what the redirects cost; --moved-socket has a
// redirected player reach its new server from another socket than its host's; --server-arg gives
// every server one more argument (--busy-poll-us 200, say). Beside the load's CPU, the servers'
// (summed) and the share of their runnable time spent waiting for a core.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>
#include <sys/resource.h>

#include "bench/net/load_client.h"
#include "bench/net/relay_load.h"
#include "net/enet_library.h"
#include "net/protocol.h"
#include "net/types.h"
#include "tests/server/redis_process.h"
#include "tests/support/child_process.h"

namespace {

using bench::Clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Settings {
  std::string program = TALLINO_SERVER;
  bool redis = false;
  std::size_t matches = 1000;
  double ramp = 4;
  long seconds = 5;
  std::size_t threads = 4;
  double rate = 10;  // calls a second each player sends while the relay is measured
  std::string logs;  // a folder for each server's log of every run; none when empty
  std::string serverLogLevel = "warn";
  bool sameServer = false;   // each guest asks its host's server: no redirects
  bool movedSocket = false;  // a redirected player leaves its first socket for another
  std::vector<std::string> serverArgs;
};

struct Server {
  std::unique_ptr<ChildProcess> process;
  std::uint16_t port = 0;
};

// A server on the shipped message limits; only the per-address ones are lifted, as every player
// of the load comes from 127.0.0.1.
Server StartServer(const Settings& settings, const std::string& redis) {
  Server server;
  // At warn level the listening line is not logged: the port is chosen here.
  server.port = FreeTcpPort();
  std::vector<std::string> args = {"--port",
                                   std::to_string(server.port),
                                   "--http-port",
                                   "0",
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
                                   settings.serverLogLevel,
                                   "--drain-timeout",
                                   "0"};
  if (!redis.empty()) args.insert(args.end(), {"--matchmaker", redis});
  args.insert(args.end(), settings.serverArgs.begin(), settings.serverArgs.end());
  ChildProcess::Options options;
  options.errorToOutput = true;
  server.process = std::make_unique<ChildProcess>(settings.program, args, options);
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
  Clock::time_point heard{};  // the last event on its link
  bool seated = false;
  bool failed = false;
  bool host = false;
  std::int32_t local = 0;
  bool joiner = false;  // seated beside a waiting host
  int joined = 0;       // host: the players who joined it
  int others = 0;       // the other players in the session now
  int mostOthers = 0;
  int redirects = 0;
  bool lostEarly = false;  // its link dropped before any server was killed
  bool toldEarly = false;  // and the server had said why (a refusal or shutdown) first
  net::ShutdownReason reasonEarly = net::ShutdownReason::OK;
  double silentMs = 0;  // how long the link had heard nothing when it dropped
  Clock::time_point lostAt{};
  int slotReuse = 0;  // its load's ENet slot had served another link: 1, to the same server: 2
  int startsOk = 0;
  std::size_t seatedWith = 0;  // players in the session at the start result
  bool spawned = false;
  bool endedNormally = false;
  bool told = false;  // a refusal or a shutdown came
  net::ShutdownReason reason = net::ShutdownReason::OK;
  bool lost = false;
};

class Loader {
 public:
  // With `movedSocket`, a player sent to another server goes there from a socket of its own
  // (one for all the moved players of this loader), not the one it came from.
  Loader(std::size_t first, std::size_t count, bool movedSocket) {
    for (int h = 0; h < (movedSocket ? 2 : 1); ++h) {
      hosts_.push_back(enet_host_create(nullptr, ENET_PROTOCOL_MAXIMUM_PEER_ID, 1, 0, 0));
      if (!hosts_.back()) throw bench::Failure("no ENet host for the load");
      SizeSocketBuffers(hosts_.back());
    }
    slots_.resize(hosts_.size());
    for (std::size_t i = 0; i < count; ++i) {
      players_.push_back(std::make_unique<Player>());
      players_.back()->index = first + i;
    }
  }
  ~Loader() {
    for (ENetHost* host : hosts_) enet_host_destroy(host);
  }
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  std::vector<std::unique_ptr<Player>>& Players() { return players_; }
  // The receive-buffer drops of the load's sockets so far.
  std::uint64_t Drops() const {
    std::uint64_t drops = 0;
    for (ENetHost* host : hosts_) {
      ENetAddress bound{};
      enet_socket_get_address(host->socket, &bound);
      drops += bench::UdpDropsAt(bound.port);
    }
    return drops;
  }

  void Connect(Player& p, std::uint16_t port, bool moved = false) {
    const std::size_t h = moved ? hosts_.size() - 1 : 0;
    ENetHost* host = hosts_[h];
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    // Every link of this load shares one socket, so a slot that closed a link to this server a
    // moment ago would take the next one from the same address and port: a late resend of the
    // old link's disconnect, with a session number that happens to match, cuts the new link.
    // Such slots are passed over (reset before anything went out); a player's own socket
    // would never meet this.
    std::vector<ENetPeer*> passed;
    const auto now = Clock::now();
    while (true) {
      p.peer = enet_host_connect(host, &address, 1, 0);
      if (!p.peer) throw bench::Failure("no ENet slot for a player");
      slots_[h].resize(host->peerCount);
      const Slot& last = slots_[h][static_cast<std::size_t>(p.peer - host->peers)];
      if (last.port != port || now - last.freed >= SLOT_QUIET) break;
      passed.push_back(p.peer);
    }
    for (ENetPeer* peer : passed) enet_peer_reset(peer);
    p.peer->data = &p;
    p.port = port;
    Slot& slot = slots_[h][static_cast<std::size_t>(p.peer - host->peers)];
    p.slotReuse = slot.port == 0 ? 0 : slot.port == port ? 2 : 1;
    slot.port = port;
  }

  void Send(Player& p, const net::Message& message) {
    if (!p.peer) return;
    const auto bytes = net::Encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(p.peer, 0, packet) != 0) enet_packet_destroy(packet);
  }

  // A call of a player in a match: the host calls the guest, the guest the host.
  void Call(Player& p) {
    if (!p.spawned || !p.peer) return;
    const auto bytes = bench::Call(p.host ? 0u : 1u);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(p.peer, 0, packet) != 0) {
      enet_packet_destroy(packet);
      return;
    }
    if (counting) ++sent;
  }

  // The service loop's stalls count from here on: a wait at a barrier is none.
  void Resume() { lastPoll_ = Clock::time_point{}; }

  void Poll(std::uint32_t waitMs) {
    const auto now = Clock::now();
    if (lastPoll_ != Clock::time_point{}) longestStall = std::max(longestStall, now - lastPoll_);
    for (std::size_t h = 0; h < hosts_.size(); ++h) Service(h, h == 0 ? waitMs : 0);
    lastPoll_ = Clock::now();
  }

  bool measuring = false;  // delivered calls are sampled
  bool counting = false;   // calls sent and delivered are counted
  bool killed = false;
  bool ending = false;
  Samples relay;
  std::uint64_t sent = 0;
  std::uint64_t delivered = 0;
  std::uint64_t refused = 0;
  Clock::duration longestStall{};  // between two services of the load's hosts

 private:
  void Service(std::size_t h, std::uint32_t waitMs) {
    ENetHost* host = hosts_[h];
    ENetEvent event;
    int got = enet_host_service(host, &event, waitMs);
    while (got > 0) {
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        slots_[h].resize(host->peerCount);
        slots_[h][static_cast<std::size_t>(event.peer - host->peers)].freed = Clock::now();
      }
      auto* p = static_cast<Player*>(event.peer->data);
      if (p && p->peer == event.peer) {
        const auto at = Clock::now();
        if (event.type == ENET_EVENT_TYPE_CONNECT) OnConnect(*p);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
          p->peer = nullptr;
          p->lost = true;
          if (!killed && !ending) {
            p->lostEarly = true;
            p->toldEarly = p->told;
            p->reasonEarly = p->reason;
            p->silentMs = Ms(at - p->heard);
            p->lostAt = at;
          }
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          OnPacket(*p, event.packet->data, event.packet->dataLength);
        }
        p->heard = at;
      }
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      got = enet_host_check_events(host, &event);
    }
    enet_host_flush(host);
  }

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
      // The server closes the old link itself once the Redirect is out. Closing it from here
      // too crosses the two disconnects: the server's slot can be freed before ours is
      // acknowledged, and our retransmits, from the socket this load shares, reach the next
      // link in that slot and cut it whenever ENet's 2-bit session number matches.
      p.peer->data = nullptr;
      Connect(p, static_cast<std::uint16_t>(redirect->port), true);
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
        // The spawn goes first on the one channel: the host's calls follow it.
        p.spawned = true;
      }
    } else if (std::holds_alternative<net::Spawned>(m)) {
      p.spawned = true;
    } else if (const auto* rpc = std::get_if<net::RpcDelivered>(&m)) {
      if (counting) ++delivered;
      if (measuring) {
        relay.latencies.push_back(static_cast<double>(bench::NowNs() - bench::SentAt(rpc->text)) /
                                  1000.0);
        ++relay.delivered;
      }
    } else if (std::holds_alternative<net::Notice>(m)) {
      ++refused;
    } else if (const auto* refused = std::get_if<net::Refused>(&m)) {
      p.told = true;
      p.reason = refused->reason;
    } else if (const auto* shutdown = std::get_if<net::Shutdown>(&m)) {
      p.told = true;
      p.reason = shutdown->reason;
      p.endedNormally = shutdown->reason == net::ShutdownReason::HOST_LEFT;
    }
  }

  std::vector<ENetHost*> hosts_;  // the first for every player's first link
  std::vector<std::unique_ptr<Player>> players_;
  Clock::time_point lastPoll_{};
  // A load's ENet slot as the last link in it left it.
  struct Slot {
    std::uint16_t port = 0;  // of the server it served
    Clock::time_point freed{};
  };
  // Longer than a server may still resend a link's disconnect: its link time-out (10 s).
  static constexpr auto SLOT_QUIET = std::chrono::seconds(11);
  std::vector<std::vector<Slot>> slots_;  // by host and slot
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
  std::size_t servers = 0;
  double matchP50 = 0, matchP99 = 0;  // ms
  double rate = 0;                    // calls delivered a second in the measured window
  double perMatch = 0;
  double relayP50 = 0, relayP99 = 0;  // us
  double lost = 0, refused = 0, serverDrops = 0, loadDrops = 0;
  double loadCores = 0;                    // the load's CPU over the relay's wall time
  double serverCores = 0, serverWait = 0;  // the servers' CPU likewise; % of runnable time waiting
  double stallMs = 0;                      // the longest stall of a loader thread's service loop
  double linksLost = 0, linksTold = 0, silentMaxMs = 0;
  double seated = 0, players = 0, joiners = 0, redirected = 0, refusedStarts = 0, twice = 0;
  double normal = 0, survivors = 0, survivorsNormal = 0;
  std::map<std::string, int> lostLinks;  // "server N: what it said" of the links lost early
};

Figures Run(const Settings& settings, std::size_t servers) {
  const bool useRedis = settings.redis || servers > 1;
  std::unique_ptr<RedisProcess> redis;
  if (useRedis) redis = std::make_unique<RedisProcess>();
  std::vector<Server> community;
  for (std::size_t s = 0; s < servers; ++s) {
    community.push_back(StartServer(settings, redis ? redis->Url() : ""));
  }
  std::this_thread::sleep_for(1s);
  const std::size_t players = settings.matches * 2;
  const std::size_t threads = settings.threads;
  std::vector<std::unique_ptr<Loader>> loaders;
  for (std::size_t t = 0; t < threads; ++t) {
    const std::size_t first = players * t / threads;
    loaders.push_back(
        std::make_unique<Loader>(first, players * (t + 1) / threads - first, settings.movedSocket));
  }
  std::barrier sync(static_cast<std::ptrdiff_t>(threads));
  // The loaders still seating their players: one that is done keeps its links serviced until
  // the others are, as a client waiting for its match does; a link left unserviced for
  // seconds is one the servers may count as lost.
  std::atomic<std::size_t> seating{threads};
  std::atomic<bool> killed{false};
  std::uint64_t serverDropsBefore = 0;
  std::uint64_t serverDropsAfter = 0;
  double cpuBefore = 0, cpuAfter = 0;
  bench::Sched schedBefore, schedAfter;
  const auto serversSched = [&] {
    bench::Sched all;
    for (const Server& server : community) {
      const bench::Sched one = bench::SchedOf(server.process->Pid());
      all.runNs += one.runNs;
      all.waitNs += one.waitNs;
    }
    return all;
  };
  Clock::time_point relayFrom{}, relayTo{};
  std::vector<std::uint64_t> loadDrops(threads);
  const auto pidsDrops = [&] {
    std::uint64_t drops = 0;
    for (const Server& server : community) drops += bench::UdpDrops(server.process->Pid());
    return drops;
  };
  const auto t0 = Clock::now() + 200ms;
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      Loader& load = *loaders[t];
      auto& mine = load.Players();
      // Arrivals at a steady pace, each at the server of its number.
      std::size_t next = 0;
      // A player not seated 10 s after the last arrival counts as not matched.
      const auto until = Clock::now() + std::chrono::duration<double>(settings.ramp) + 10s;
      while (Clock::now() < until) {
        const auto now = Clock::now();
        while (next < mine.size() &&
               now >=
                   t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            settings.ramp * static_cast<double>(mine[next]->index) /
                            static_cast<double>(players)))) {
          Player& p = *mine[next++];
          p.asked = Clock::now();
          // The pair's first player asks the server where it will host, the second
          // the next one, to be sent back there.
          load.Connect(
              p, community[(p.index / 2 + (settings.sameServer ? 0 : p.index % 2)) % servers].port);
        }
        load.Poll(1);
        if (next == mine.size() && std::all_of(mine.begin(), mine.end(), [](const auto& p) {
              return p->failed || (p->seated && (!p->host || p->joined > 0));
            })) {
          break;
        }
      }
      --seating;
      while (seating.load() > 0) load.Poll(1);
      sync.arrive_and_wait();
      load.Resume();
      if (t == 0) {
        serverDropsBefore = pidsDrops();
        schedBefore = serversSched();
        cpuBefore = CpuSeconds();
        relayFrom = Clock::now();
      }
      const std::uint64_t dropsBefore = load.Drops();
      // Every player of a match calls at the pace; after a second of warm-up, deliveries are
      // sampled. Then the calls stop and what is under way is waited for.
      const auto start = Clock::now();
      bench::Pacer pacer(mine.size(), settings.rate, start);
      const auto send = [&](std::size_t i) { load.Call(*mine[i]); };
      const auto warm = start + 1s;
      const auto measured = warm + std::chrono::seconds(settings.seconds);
      load.counting = true;
      for (auto now = Clock::now(); now < measured; now = Clock::now()) {
        load.measuring = now >= warm;
        pacer.Due(now, send);
        load.Poll(pacer.WaitMs(Clock::now()));
      }
      load.measuring = false;
      const auto drainUntil = Clock::now() + 2s;
      while (load.delivered < load.sent && Clock::now() < drainUntil) load.Poll(1);
      load.counting = false;
      loadDrops[t] = load.Drops() - dropsBefore;
      sync.arrive_and_wait();
      if (t == 0) {
        relayTo = Clock::now();
        cpuAfter = CpuSeconds();
        schedAfter = serversSched();
        serverDropsAfter = pidsDrops();
        if (servers > 1) {
          community[0].process->Kill();
          killed = true;
        }
      }
      sync.arrive_and_wait();
      load.Resume();
      load.killed = servers > 1;
      // A few seconds on at the same pace with a server gone, then every host leaves: a match
      // still standing ends with HOST_LEFT for its guest.
      const auto after = Clock::now() + 3s;
      while (Clock::now() < after) {
        pacer.Due(Clock::now(), send);
        load.Poll(pacer.WaitMs(Clock::now()));
      }
      load.ending = true;
      const auto quiet = Clock::now() + 500ms;
      while (Clock::now() < quiet) load.Poll(1);
      sync.arrive_and_wait();
      load.Resume();
      for (auto& p : mine) {
        if (p->host && p->peer) enet_peer_disconnect(p->peer, 0);
      }
      const auto end = Clock::now() + 5s;
      while (Clock::now() < end) load.Poll(1);
    });
  }
  for (std::thread& worker : workers) worker.join();

  Figures f;
  f.servers = servers;
  f.players = static_cast<double>(players);
  Samples toMatch;
  Samples relay;
  std::uint64_t sent = 0, delivered = 0;
  for (std::size_t t = 0; t < threads; ++t) {
    Loader& load = *loaders[t];
    relay.latencies.insert(relay.latencies.end(), load.relay.latencies.begin(),
                           load.relay.latencies.end());
    relay.delivered += load.relay.delivered;
    sent += load.sent;
    delivered += load.delivered;
    f.refused += static_cast<double>(load.refused);
    f.loadDrops += static_cast<double>(loadDrops[t]);
    f.stallMs = std::max(f.stallMs, Ms(load.longestStall));
    for (auto& p : load.Players()) {
      f.seated += p->seated ? 1 : 0;
      f.refusedStarts += p->failed ? 1 : 0;
      if (p->startsOk > 1 || p->mostOthers > 1 || p->seatedWith > 2) ++f.twice;
      f.redirected += p->redirects > 0 ? 1 : 0;
      if (p->lostEarly) {
        std::size_t at = 0;
        while (at + 1 < community.size() && community[at].port != p->port) ++at;
        ++f.lostLinks["server " + std::to_string(at + 1) + ": " +
                      (p->toldEarly ? net::ToString(p->reasonEarly) : "nothing") + ", " +
                      (p->host     ? "host"
                       : p->seated ? "guest"
                                   : "unseated") +
                      (p->redirects > 0 ? " redirected" : "") +
                      (p->lostAt < relayFrom ? " before the relay" : " in the relay") +
                      (p->slotReuse == 2   ? " on a slot reused for its server"
                       : p->slotReuse == 1 ? " on a reused slot"
                                           : "")];
        ++f.linksLost;
        f.linksTold += p->toldEarly ? 1 : 0;
        f.silentMaxMs = std::max(f.silentMaxMs, p->silentMs);
      }
      if (p->joiner) {
        ++f.joiners;
        toMatch.latencies.push_back(Ms(p->seatedAt - p->asked));
        if (p->endedNormally) ++f.normal;
        if (killed && p->port != community[0].port) {
          ++f.survivors;
          if (p->endedNormally) ++f.survivorsNormal;
        }
      }
    }
  }
  f.matchP50 = toMatch.Percentile(0.5);
  f.matchP99 = toMatch.Percentile(0.99);
  f.rate = static_cast<double>(relay.delivered) / static_cast<double>(settings.seconds);
  f.perMatch = f.joiners > 0 ? f.rate / f.joiners : 0;
  f.relayP50 = relay.Percentile(0.5);
  f.relayP99 = relay.Percentile(0.99);
  f.lost = sent > delivered ? static_cast<double>(sent - delivered) : 0;
  f.serverDrops = static_cast<double>(serverDropsAfter - serverDropsBefore);
  const double relaySeconds = std::chrono::duration<double>(relayTo - relayFrom).count();
  f.loadCores = (cpuAfter - cpuBefore) / relaySeconds;
  const double ran = static_cast<double>(schedAfter.runNs - schedBefore.runNs);
  const double waited = static_cast<double>(schedAfter.waitNs - schedBefore.waitNs);
  f.serverCores = ran / 1e9 / relaySeconds;
  f.serverWait = ran + waited > 0 ? 100 * waited / (ran + waited) : 0;
  for (std::size_t s = killed ? 1 : 0; s < community.size(); ++s) community[s].process->Stop();
  static int run = 0;
  ++run;
  for (std::size_t s = 0; s < community.size() && !settings.logs.empty(); ++s) {
    std::ofstream(settings.logs + "/run" + std::to_string(run) + "-server" + std::to_string(s + 1) +
                  ".log")
        << community[s].process->Out();
  }
  return f;
}

void Print(const char* run, const Figures& f) {
  std::printf(
      "%4s %3zu  match p50 %6.2f p99 %6.2f ms | relay %7.0f/s (%5.2f a match) p50 %6.1f p99 %7.1f "
      "us, lost %.0f, refused %.0f, drops srv %.0f load %.0f | load %.2f cores, stall %.0f ms | "
      "servers %.2f cores, waiting %.1f%% | "
      "links lost %.0f (told %.0f, silent up to %.0f ms) | seated %.0f/%.0f, redirected %.0f, "
      "twice %.0f | normal %.0f/%.0f, on the others %.0f/%.0f\n",
      run, f.servers, f.matchP50, f.matchP99, f.rate, f.perMatch, f.relayP50, f.relayP99, f.lost,
      f.refused, f.serverDrops, f.loadDrops, f.loadCores, f.stallMs, f.serverCores, f.serverWait,
      f.linksLost, f.linksTold, f.silentMaxMs, f.seated, f.players, f.redirected, f.twice, f.normal,
      f.joiners, f.survivorsNormal, f.survivors);
  for (const auto& [where, count] : f.lostLinks) {
    std::printf("       links lost, %s: %d\n", where.c_str(), count);
  }
  std::fflush(stdout);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Figures Medians(const std::vector<Figures>& all) {
  Figures m;
  m.servers = all.front().servers;
  for (double Figures::*field :
       {&Figures::matchP50,    &Figures::matchP99,       &Figures::rate,      &Figures::perMatch,
        &Figures::relayP50,    &Figures::relayP99,       &Figures::lost,      &Figures::refused,
        &Figures::serverDrops, &Figures::loadDrops,      &Figures::loadCores, &Figures::stallMs,
        &Figures::serverCores, &Figures::serverWait,     &Figures::linksLost, &Figures::linksTold,
        &Figures::silentMaxMs, &Figures::seated,         &Figures::players,   &Figures::joiners,
        &Figures::redirected,  &Figures::refusedStarts,  &Figures::twice,     &Figures::normal,
        &Figures::survivors,   &Figures::survivorsNormal}) {
    std::vector<double> values;
    for (const Figures& f : all) values.push_back(f.*field);
    m.*field = Median(values);
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  std::vector<std::size_t> counts = {4, 1};
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--servers" && more) counts = bench::Counts(argv[++i]);
    if (arg == "--runs" && more) runs = std::atoi(argv[++i]);
    if (arg == "--redis") settings.redis = true;
    if (arg == "--matches" && more) settings.matches = std::stoul(argv[++i]);
    if (arg == "--rate" && more) settings.rate = std::stod(argv[++i]);
    if (arg == "--ramp" && more) settings.ramp = std::stod(argv[++i]);
    if (arg == "--seconds" && more) settings.seconds = std::stol(argv[++i]);
    if (arg == "--threads" && more) settings.threads = std::stoul(argv[++i]);
    if (arg == "--server" && more) settings.program = argv[++i];
    if (arg == "--logs" && more) settings.logs = argv[++i];
    if (arg == "--server-log-level" && more) settings.serverLogLevel = argv[++i];
    if (arg == "--same-server") settings.sameServer = true;
    if (arg == "--moved-socket") settings.movedSocket = true;
    if (arg == "--server-arg" && more) settings.serverArgs.push_back(argv[++i]);
  }
  if (counts.empty() || runs < 1 || settings.matches == 0 || settings.threads == 0 ||
      settings.rate <= 0) {
    std::fprintf(stderr, "community_bench: nothing to run\n");
    return 2;
  }
  net::EnetLibrary enet;
  std::printf(
      "%zu matches (%zu players over %.1f s), %zu loader threads, %.0f calls/s a player for "
      "%ld s after 1 s of warm-up, %d runs\n",
      settings.matches, settings.matches * 2, settings.ramp, settings.threads, settings.rate,
      settings.seconds, runs);
  std::map<std::size_t, std::vector<Figures>> results;
  try {
    for (int run = 0; run < runs; ++run) {
      for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::size_t servers = counts[(k + static_cast<std::size_t>(run)) % counts.size()];
        const Figures f = Run(settings, servers);
        Print(std::to_string(run + 1).c_str(), f);
        results[servers].push_back(f);
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "community_bench: %s\n", error.what());
    return 1;
  }
  for (std::size_t servers : counts) Print("med", Medians(results[servers]));
  if (counts.size() > 1) {
    const Figures a = Medians(results[counts.front()]);
    const Figures b = Medians(results[counts.back()]);
    std::printf("%zu servers against %zu, medians: delivered a match %.3fx, relay p99 %.2fx\n",
                counts.front(), counts.back(), b.perMatch > 0 ? a.perMatch / b.perMatch : 0,
                b.relayP99 > 0 ? a.relayP99 / b.relayP99 : 0);
  }
  return 0;
}
