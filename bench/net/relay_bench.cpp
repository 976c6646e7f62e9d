// Load generator: many matches in one process, each a pair of connections passing remote calls
// through tallino-server (host -> client -> host), side by side with a raw ENet forwarder doing
// the same job with no protocol at all: each payload goes on to the partner, and ENet's ack goes
// back to the sender in a datagram of its own, as the relay's does.
//
// Two loads, each run alternately on the forwarder and the relay, medians over the runs:
//   closed  one call in flight per match, the next sent as the last arrives: throughput (the
//           relay's message limits are lifted, as no limit lets a pair go as fast as it can);
//   open    every peer sends at a fixed rate below saturation, on the shipped message limits:
//           latency, UDP receive-buffer drops (server's sockets and the load's) and lost calls.
// The load is one address, so the server's per-address admission limits are lifted.
//   relay_bench [--runs N] [--seconds S] [--threads T] [--closed M,..] [--open M,..]
//               [--rate MSGS_PER_PEER_S] [--server PATH] [--server-arg ARG]... [--no-memory]
//               [--relay-only]
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>

#include <enet/enet.h>
#include <unistd.h>

#include "bench/net/load_client.h"
#include "bench/net/relay_load.h"
#include "net/enet_library.h"
#include "net/protocol.h"
#include "net/types.h"
#include "tests/support/child_process.h"

namespace {

using bench::Clock;
using bench::Failure;
using namespace std::chrono_literals;

// The children alive now, killed by a signal that ends the bench so none outlives it.
std::mutex childrenMutex;
std::set<pid_t> children;

void KillChildren(int signal) {
  for (pid_t pid : children) kill(pid, SIGKILL);
  _exit(128 + signal);
}

// A child process, stopped when the object goes, however the run ends.
struct Child {
  std::unique_ptr<ChildProcess> process;
  std::uint16_t port = 0;

  explicit Child(std::unique_ptr<ChildProcess> started) : process(std::move(started)) {
    std::lock_guard lock(childrenMutex);
    children.insert(process->Pid());
  }
  ~Child() {
    {
      std::lock_guard lock(childrenMutex);
      children.erase(process->Pid());
    }
    process->Stop();
  }
  pid_t Pid() const { return process->Pid(); }
};

// Waits for the child's first line naming its port; the run cannot go on without it.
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
  if (port == 0) throw Failure("no port from the child: " + process.Out());
  return port;
}

constexpr int SOCKET_BUFFER_BYTES = 4 * 1024 * 1024;

// The raw forwarder: a connection's first packet names its match (four bytes), and once both
// of a match have come each hears "P"; from then on every packet goes on to the partner as it
// came, the very packet ENet handed over.
int Forward(std::size_t peers) {
  net::EnetLibrary enet;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  ENetHost* host = enet_host_create(
      &address, std::min<std::size_t>(peers + 8, ENET_PROTOCOL_MAXIMUM_PEER_ID), 1, 0, 0);
  if (host == nullptr) return 1;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, SOCKET_BUFFER_BYTES);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, SOCKET_BUFFER_BYTES);
  ENetAddress bound{};
  enet_socket_get_address(host->socket, &bound);
  std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(bound.port));
  std::fflush(stdout);
  std::unordered_map<std::uint32_t, ENetPeer*> waiting;
  const std::uint8_t paired = 'P';
  for (;;) {
    ENetEvent event;
    bool queued = false;
    int got = enet_host_service(host, &event, 10);
    while (got > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        ENetPacket* packet = event.packet;
        auto* partner = static_cast<ENetPeer*>(event.peer->data);
        if (partner != nullptr) {
          if (enet_peer_send(partner, 0, packet) != 0) enet_packet_destroy(packet);
          queued = true;
        } else if (packet->dataLength == 4) {
          std::uint32_t match = 0;
          std::memcpy(&match, packet->data, 4);
          auto [it, first] = waiting.emplace(match, event.peer);
          if (!first) {
            event.peer->data = it->second;
            it->second->data = event.peer;
            for (ENetPeer* peer : {event.peer, it->second}) {
              enet_peer_send(peer, 0, enet_packet_create(&paired, 1, ENET_PACKET_FLAG_RELIABLE));
            }
            waiting.erase(it);
            queued = true;
          }
          enet_packet_destroy(packet);
        } else {
          enet_packet_destroy(packet);
        }
      }
      got = enet_host_check_events(host, &event);
    }
    if (queued) enet_host_flush(host);
  }
}

std::unique_ptr<Child> StartForwarder(std::size_t peers) {
  auto child =
      std::make_unique<Child>(std::make_unique<ChildProcess>([peers] { return Forward(peers); }));
  child->port = ListeningPort(*child->process);
  return child;
}

// The server sized for `peers`, as its operator would size it for the peers expected.
std::unique_ptr<Child> StartServer(const std::string& program, bool liftMessageLimits,
                                   const std::vector<std::string>& extra, std::size_t peers) {
  // Beyond one ENet host's 4,000 a server of several relay loops carries them.
  const std::size_t maxPeers =
      peers * 9 / 8 <= 4000 ? std::max<std::size_t>(100, peers * 9 / 8) : peers + 64;
  const std::size_t maxSessions = std::max<std::size_t>(4000, peers);
  const std::string perAddress = std::to_string(maxSessions);  // one address holds them all
  std::vector<std::string> args = {
      "--port", "0", "--http-port", "0", "--max-peers", std::to_string(maxPeers), "--max-sessions",
      std::to_string(maxSessions),
      // every peer of the load comes from 127.0.0.1
      "--max-peers-per-address", std::to_string(maxPeers), "--max-sessions-per-address", perAddress,
      "--max-hellos-per-address", "4000", "--connect-rate", "1e9",
      // a stopped bench leaves nothing to finish
      "--drain-timeout", "0"};
  if (liftMessageLimits) args.insert(args.end(), {"--rate", "1e9", "--burst", "1e9"});
  args.insert(args.end(), extra.begin(), extra.end());
  ChildProcess::Options options;
  options.errorToOutput = true;
  auto child = std::make_unique<Child>(std::make_unique<ChildProcess>(program, args, options));
  child->port = ListeningPort(*child->process);
  return child;
}

using bench::UdpDrops;
using bench::UdpDropsAt;

long RssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

enum class Target { FORWARDER, RELAY };
enum class Mode { CLOSED, OPEN };

struct Settings {
  std::string program = TALLINO_SERVER;
  std::vector<std::string> serverArgs;
  std::chrono::seconds seconds{5};
  std::size_t threads = 4;
  double rate = 10;  // calls a second each peer sends in the open load
  // The relay alone: for loads past what one forwarder's host can hold (2,043 matches).
  bool relayOnly = false;
};

// What one loader thread saw: latencies in the measured window, and over the whole load the
// calls sent, delivered, and refused by the relay's limits.
struct Share {
  Samples samples;
  std::uint64_t loadDrops = 0;  // of this thread's socket, over the driven time
  std::uint64_t sent = 0;
  std::uint64_t delivered = 0;
  std::uint64_t refused = 0;
};

// The send time of a delivered call, 0 for anything else; counts refusals.
std::int64_t Delivered(Target target, const std::uint8_t* data, std::size_t size, Share& share) {
  if (target == Target::FORWARDER) {
    auto decoded = net::Decode(data, size, net::Direction::TO_SERVER);
    if (!decoded.message) return 0;
    const auto* rpc = std::get_if<net::Rpc>(&*decoded.message);
    return rpc ? bench::SentAt(rpc->text) : 0;
  }
  auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
  if (!decoded.message) return 0;
  if (const auto* rpc = std::get_if<net::RpcDelivered>(&*decoded.message)) {
    return bench::SentAt(rpc->text);
  }
  if (std::holds_alternative<net::Notice>(*decoded.message)) ++share.refused;
  return 0;
}

// The forwarder's pairs: each connection names its match, both wait for "P".
void PairUp(LoadClient& load, std::size_t first, std::size_t matches) {
  std::size_t paired = 0;
  const bench::OnPacket count = [&](std::size_t, const std::uint8_t* data, std::size_t size) {
    if (size == 1 && data[0] == 'P') ++paired;
  };
  for (std::size_t i = 0; i < matches; ++i) {
    const auto match = static_cast<std::uint32_t>(first + i);
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &match, 4);
    load.Send(2 * i, bytes);
    load.Send(2 * i + 1, bytes);
  }
  bench::PollUntil(load, count, [&] { return paired >= matches * 2; });
}

// One loader thread's share of the pairs, from `first` on: connected and set up, then (once
// every thread is, `ready`) driven for a second of warm-up and the measured time. The open load
// then stops sending and waits a little for what is still under way.
Share Drive(Target target, Mode mode, const Settings& settings, std::uint16_t port,
            std::size_t first, std::size_t matches, std::latch& ready, bool& arrived) {
  LoadClient load(
      port, matches * 2,
      target == Target::RELAY ? net::Encode(net::Hello{}) : std::vector<std::uint8_t>{});
  if (target == Target::RELAY) {
    // As players come, a batch connects and starts before the next: a server of several loops
    // sends them on from its first loop, which holds at most one host's peers at once.
    bench::SetUpMatches(load, first, matches, 250, [&](std::size_t, std::size_t to) {
      if (!load.Connect(to * 2, 60s)) throw Failure("the load's connections did not all come up");
    });
  } else {
    if (!load.ConnectAll(60s)) throw Failure("the load's connections did not all come up");
    PairUp(load, first, matches);
  }
  arrived = true;
  ready.arrive_and_wait();
  Share share;
  const std::uint64_t dropsBefore = UdpDropsAt(load.LocalPort());
  const auto start = Clock::now();
  const auto measureFrom = start + 1s;
  const auto stopSending = measureFrom + settings.seconds;
  const auto onPacket = [&](std::size_t c, const std::uint8_t* data, std::size_t size) {
    const std::int64_t sent = Delivered(target, data, size, share);
    if (sent <= 0) return;
    ++share.delivered;
    const auto now = Clock::now();
    if (now >= measureFrom && now < stopSending) {
      share.samples.latencies.push_back(static_cast<double>(bench::NowNs() - sent) / 1000.0);
      ++share.samples.delivered;
    }
    if (mode == Mode::CLOSED && now < stopSending) {
      load.Send(c, bench::Call(c % 2 == 0 ? 0 : 1));  // the host calls the client, and back
      ++share.sent;
    }
  };
  if (mode == Mode::CLOSED) {
    for (std::size_t i = 0; i < matches; ++i) load.Send(2 * i, bench::Call(0));
    share.sent = matches;
    while (Clock::now() < stopSending) load.Poll(0, onPacket);
    share.loadDrops = UdpDropsAt(load.LocalPort()) - dropsBefore;
    return share;
  }
  bench::Pacer pacer(matches * 2, settings.rate, start);
  while (Clock::now() < stopSending) {
    pacer.Due(Clock::now(), [&](std::size_t c) {
      load.Send(c, bench::Call(c % 2 == 0 ? 0 : 1));
      ++share.sent;
    });
    load.Poll(pacer.WaitMs(Clock::now()), onPacket);
  }
  const auto drainUntil = Clock::now() + 2s;
  while (share.delivered < share.sent && Clock::now() < drainUntil) load.Poll(1, onPacket);
  share.loadDrops = UdpDropsAt(load.LocalPort()) - dropsBefore;
  return share;
}

struct Figures {
  double rate = 0;  // calls delivered a second in the measured window
  double p50 = 0;
  double p99 = 0;
  std::uint64_t serverDrops = 0;
  std::uint64_t loadDrops = 0;
  std::uint64_t lost = 0;
  std::uint64_t refused = 0;
  double cores = 0;    // the server's CPU time over the driven time, in cores
  double waiting = 0;  // the share of its runnable time it waited for a CPU, in per cent
};

Figures Run(Target target, Mode mode, const Settings& settings, std::size_t matches) {
  std::unique_ptr<Child> child =
      target == Target::FORWARDER
          ? StartForwarder(matches * 2)
          : StartServer(settings.program, mode == Mode::CLOSED, settings.serverArgs, matches * 2);
  std::vector<Share> shares(settings.threads);
  std::vector<std::thread> workers;
  std::latch ready(static_cast<std::ptrdiff_t>(settings.threads + 1));
  std::mutex failureMutex;
  std::string failure;
  for (std::size_t t = 0; t < settings.threads; ++t) {
    const std::size_t first = matches * t / settings.threads;
    const std::size_t count = matches * (t + 1) / settings.threads - first;
    workers.emplace_back([&, t, first, count] {
      bool arrived = false;
      try {
        shares[t] = Drive(target, mode, settings, child->port, first, count, ready, arrived);
      } catch (const std::exception& error) {
        std::lock_guard lock(failureMutex);
        failure = error.what();
        // The others are let go; their run is void.
        if (!arrived) ready.count_down();
      }
    });
  }
  ready.arrive_and_wait();
  const std::uint64_t serverBefore = UdpDrops(child->Pid());
  const bench::Sched schedBefore = bench::SchedOf(child->Pid());
  const auto drivenFrom = Clock::now();
  for (std::thread& worker : workers) worker.join();
  if (!failure.empty()) {
    const std::string log = child->process->Out();
    throw Failure(failure + "; the child's last words:\n" +
                  log.substr(log.size() > 2000 ? log.size() - 2000 : 0));
  }
  Figures figures;
  figures.serverDrops = UdpDrops(child->Pid()) - serverBefore;
  const bench::Sched sched = bench::SchedOf(child->Pid());
  const double run = static_cast<double>(sched.runNs - schedBefore.runNs);
  const double wait = static_cast<double>(sched.waitNs - schedBefore.waitNs);
  figures.cores =
      run / static_cast<double>(std::chrono::nanoseconds(Clock::now() - drivenFrom).count());
  figures.waiting = run + wait > 0 ? 100 * wait / (run + wait) : 0;
  Samples all;
  std::uint64_t sent = 0;
  std::uint64_t delivered = 0;
  for (Share& share : shares) {
    all.delivered += share.samples.delivered;
    all.latencies.insert(all.latencies.end(), share.samples.latencies.begin(),
                         share.samples.latencies.end());
    sent += share.sent;
    delivered += share.delivered;
    figures.refused += share.refused;
    figures.loadDrops += share.loadDrops;
  }
  figures.rate = static_cast<double>(all.delivered) / static_cast<double>(settings.seconds.count());
  figures.p50 = all.Percentile(0.5);
  figures.p99 = all.Percentile(0.99);
  // A closed load has one call in flight per match when it stops.
  figures.lost = mode == Mode::OPEN && sent > delivered ? sent - delivered : 0;
  return figures;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char* Name(Target target) {
  return target == Target::FORWARDER ? "forwarder" : "relay";
}

const char* Name(Mode mode) {
  return mode == Mode::CLOSED ? "closed" : "open";
}

void PrintRun(int run, Mode mode, std::size_t matches, Target target, const Figures& f) {
  std::printf("%4d %7s %8zu %10s %11.0f %9.1f %9.1f %9llu %9llu %8llu %8llu %9.2f %8.0f\n", run,
              Name(mode), matches, Name(target), f.rate, f.p50, f.p99,
              static_cast<unsigned long long>(f.serverDrops),
              static_cast<unsigned long long>(f.loadDrops), static_cast<unsigned long long>(f.lost),
              static_cast<unsigned long long>(f.refused), f.cores, f.waiting);
  std::fflush(stdout);
}

// Runs the forwarder and the relay `runs` times each, alternating which goes first, and prints
// every run, then the medians and the relay's ratios to the forwarder.
void Compare(Mode mode, std::size_t matches, int runs, const Settings& settings) {
  std::map<Target, std::vector<Figures>> results;
  std::map<Target, int> failed;
  std::vector<double> rateRatios;
  std::vector<double> p99Ratios;
  for (int run = 0; run < runs; ++run) {
    const Target order[2] = {run % 2 == 0 ? Target::FORWARDER : Target::RELAY,
                             run % 2 == 0 ? Target::RELAY : Target::FORWARDER};
    Figures pair[2];
    bool complete = true;
    for (Target target : order) {
      if (settings.relayOnly && target == Target::FORWARDER) continue;
      Figures f;
      try {
        f = Run(target, mode, settings, matches);
      } catch (const Failure& failure) {
        // A set-up that never completes is a figure too: counted, and the runs go on.
        const std::string what = failure.what();
        std::printf("%4d %7s %8zu %10s  failed: %s\n", run + 1, Name(mode), matches, Name(target),
                    what.substr(0, what.find(';')).c_str());
        std::fprintf(stderr, "%s\n", what.c_str());
        ++failed[target];
        complete = false;
        continue;
      }
      PrintRun(run + 1, mode, matches, target, f);
      pair[target == Target::FORWARDER ? 0 : 1] = f;
      results[target].push_back(f);
    }
    if (!settings.relayOnly && complete) {
      rateRatios.push_back(pair[1].rate / pair[0].rate);
      p99Ratios.push_back(pair[1].p99 / pair[0].p99);
    }
  }
  for (Target target : {Target::FORWARDER, Target::RELAY}) {
    const auto& all = results[target];
    if (all.empty()) continue;
    const auto median = [&](auto field) {
      std::vector<double> values;
      for (const Figures& f : all) values.push_back(static_cast<double>(f.*field));
      return Median(values);
    };
    if (failed[target] > 0) {
      std::printf("%4s %7s %8zu %10s  %d of %d set-ups failed\n", "", Name(mode), matches,
                  Name(target), failed[target], runs);
    }
    std::printf("%4s %7s %8zu %10s %11.0f %9.1f %9.1f %9.0f %9.0f %8.0f %8.0f %9.2f %8.0f\n", "med",
                Name(mode), matches, Name(target), median(&Figures::rate), median(&Figures::p50),
                median(&Figures::p99), median(&Figures::serverDrops), median(&Figures::loadDrops),
                median(&Figures::lost), median(&Figures::refused), median(&Figures::cores),
                median(&Figures::waiting));
  }
  if (!settings.relayOnly) {
    std::printf("     relay / forwarder, median of the %d pairs: throughput %.2fx, p99 %.2fx\n",
                runs, Median(rateRatios), Median(p99Ratios));
  }
  std::printf("\n");
  std::fflush(stdout);
}

void IdleSessionMemory(const Settings& settings, std::size_t sessions) {
  auto server = StartServer(settings.program, false, settings.serverArgs, sessions);
  std::this_thread::sleep_for(200ms);
  const long base = RssKiB(server->Pid());
  LoadClient load(server->port, sessions, net::Encode(net::Hello{}));
  std::size_t answers = 0;  // start results and joins
  std::vector<std::vector<std::uint8_t>> starts(sessions);
  const bench::OnPacket count = [&](std::size_t c, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
    if (!decoded.message || std::holds_alternative<net::Welcome>(*decoded.message)) return;
    if (const auto* move = std::get_if<net::Move>(&*decoded.message)) {
      load.Move(c, static_cast<std::uint16_t>(move->port), bench::MovedStart(starts[c], *move));
      return;
    }
    ++answers;
  };
  if (!load.ConnectAll(20s)) throw Failure("the idle sessions' connections did not come up");
  for (int i = 0; i < 20; ++i) load.Poll(10, count);
  const long peers = RssKiB(server->Pid());
  for (std::size_t i = 0; i < sessions; ++i) {
    net::StartGame start;
    start.properties.ints = {{"Level", static_cast<std::int32_t>(i % 3)}};
    start.properties.texts = {{"Room", std::to_string(10000 + i)}};
    starts[i] = net::Encode(start);
    load.Send(i, starts[i]);
  }
  bench::PollUntil(load, count, [&] { return answers >= sessions * 2; });
  for (int i = 0; i < 20; ++i) load.Poll(10, count);
  const long withSessions = RssKiB(server->Pid());
  std::printf("idle sessions: %zu, each with its waiting host\n", sessions);
  std::printf("  server RSS: %ld KiB at start, %ld KiB with the peers, %ld KiB with sessions\n",
              base, peers, withSessions);
  std::printf("  per idle session: %.2f KiB (session alone), %.2f KiB (with its peer)\n",
              static_cast<double>(withSessions - peers) / static_cast<double>(sessions),
              static_cast<double>(withSessions - base) / static_cast<double>(sessions));
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  int runs = 10;
  std::vector<std::size_t> closed = {100};
  std::vector<std::size_t> open = {1000};
  bool memory = true;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const bool value = i + 1 < argc;
    if (flag == "--runs" && value) runs = std::atoi(argv[++i]);
    if (flag == "--seconds" && value) settings.seconds = std::chrono::seconds(std::atol(argv[++i]));
    if (flag == "--threads" && value) settings.threads = std::stoul(argv[++i]);
    if (flag == "--closed" && value) closed = bench::Counts(argv[++i]);
    if (flag == "--open" && value) open = bench::Counts(argv[++i]);
    if (flag == "--rate" && value) settings.rate = std::stod(argv[++i]);
    if (flag == "--server" && value) settings.program = argv[++i];
    if (flag == "--server-arg" && value) settings.serverArgs.push_back(argv[++i]);
    if (flag == "--no-memory") memory = false;
    if (flag == "--relay-only") settings.relayOnly = true;
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, KillChildren);
  try {
    net::EnetLibrary enet;
    std::printf(
        "%zu loader threads, %ld s measured after 1 s of warm-up, %d runs each, "
        "open load %.0f calls/s a peer\n",
        settings.threads, static_cast<long>(settings.seconds.count()), runs, settings.rate);
    // srv cores: the server's CPU time in cores; cpu wait%: of its runnable time, how much it
    // waited for a CPU (the machine's other work).
    std::printf("%4s %7s %8s %10s %11s %9s %9s %9s %9s %8s %8s %9s %8s\n", "run", "load", "matches",
                "target", "delivered/s", "p50 us", "p99 us", "srv drops", "load drops", "lost",
                "refused", "srv cores", "cpu wait%");
    for (std::size_t matches : closed) Compare(Mode::CLOSED, matches, runs, settings);
    for (std::size_t matches : open) Compare(Mode::OPEN, matches, runs, settings);
    if (memory) IdleSessionMemory(settings, 1000);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relay_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
