#pragma once

// What the relay benches share: a call stamped with its send time, set-up of the matches through
// the real protocol, and a failure that ends a run with its children stopped. A load is anything
// with Send(connection, bytes) and Poll(waitMs, onPacket): LoadClient over ENet, or WebSockets.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "bench/net/load_client.h"
#include "net/protocol.h"
#include "net/types.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using OnPacket = LoadClient::OnPacket;

// A command line's list of counts, "100,1000".
inline std::vector<std::size_t> Counts(const std::string& list) {
  std::vector<std::size_t> counts;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) counts.push_back(std::stoul(item));
  }
  return counts;
}

// A run that cannot go on: thrown, so every child process is stopped on the way out.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// A call as the match flow sends it: a short text, here the send time.
inline std::vector<std::uint8_t> Call(std::uint32_t rpc) {
  char text[32];
  std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(NowNs()));
  return net::Encode(net::Rpc{1, rpc, text});
}

// An encoded start said again after a Move, with the ticket of the seat held where it moved.
inline std::vector<std::uint8_t> MovedStart(const std::vector<std::uint8_t>& start,
                                            const net::Move& move) {
  auto decoded = net::Decode(start.data(), start.size(), net::Direction::TO_SERVER);
  auto* game = decoded.message ? std::get_if<net::StartGame>(&*decoded.message) : nullptr;
  if (!game) return start;
  game->ticket = move.ticket;
  return net::Encode(*game);
}

// The send time a call's text carries.
inline std::int64_t SentAt(const std::string& text) {
  return std::atoll(text.c_str());
}

// An open load: each of `peers` sends once every 1/`rate` s, their turns spread evenly over the
// interval, so the offered load stays the same however fast the other side answers. A loop that
// fell behind sends what is due at once, one round at most per call.
class Pacer {
 public:
  Pacer(std::size_t peers, double rate, Clock::time_point start)
      : peers_(peers),
        step_(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / rate / static_cast<double>(peers)))),
        next_(start) {}

  // Calls send(peer) for every turn due by `now`.
  template <class Send>
  void Due(Clock::time_point now, Send&& send) {
    for (std::size_t n = 0; n < peers_ && next_ <= now; ++n) {
      send(turn_);
      next_ += step_;
      turn_ = (turn_ + 1) % peers_;
    }
  }
  // How long the loop may wait for packets before the next turn, in ms: 1 or 0.
  std::uint32_t WaitMs(Clock::time_point now) const { return next_ - now > kWait ? 1 : 0; }

 private:
  static constexpr std::chrono::milliseconds kWait{1};
  std::size_t peers_;
  Clock::duration step_;
  Clock::time_point next_;
  std::size_t turn_ = 0;
};

// A socket's row of /proc/net/udp, split at blanks.
using UdpRow = std::vector<std::string>;

// The receive-buffer drops (the rows' last column) of the UDP sockets whose rows `chosen` picks.
template <class Chosen>
std::uint64_t DropsOfSockets(Chosen chosen) {
  std::uint64_t drops = 0;
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      UdpRow f;
      for (std::string field; fields >> field;) f.push_back(field);
      if (f.size() >= 13 && chosen(f)) drops += std::stoull(f[12]);
    }
  }
  return drops;
}

// Receive-buffer drops of the UDP sockets that process `pid` holds.
inline std::uint64_t UdpDrops(pid_t pid) {
  std::set<std::string> inodes;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* dir = opendir(fds.c_str())) {
    while (dirent* entry = readdir(dir)) {
      char target[64];
      const std::string path = fds + "/" + entry->d_name;
      const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      if (std::strncmp(target, "socket:[", 8) == 0) {
        inodes.insert(std::string(target + 8, std::strlen(target) - 9));
      }
    }
    closedir(dir);
  }
  return DropsOfSockets([&](const UdpRow& f) { return inodes.count(f[9]) != 0; });
}

// Receive-buffer drops of the UDP sockets bound to `port`, whatever their address.
inline std::uint64_t UdpDropsAt(std::uint16_t port) {
  char hex[8];
  std::snprintf(hex, sizeof hex, ":%04X", static_cast<unsigned>(port));
  return DropsOfSockets([&](const UdpRow& f) {
    return f[1].size() > 5 && f[1].compare(f[1].size() - 5, 5, hex) == 0;
  });
}

// Polls until `done`; a load that never gets there fails the run.
template <class Load>
void PollUntil(Load& load, const OnPacket& onPacket, const std::function<bool()>& done,
               std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) {
      throw Failure("the load did not get set up in " + std::to_string(limit.count()) + " s");
    }
    load.Poll(5, onPacket);
  }
}

// Every pair (connections 2i and 2i+1) meets in a session of its own, `batch` pairs at a time,
// and the host spawns the object whose calls go host to client and back. `beforeBatch`, when
// given, is told each batch's pairs first (to connect them, say).
template <class Load>
void SetUpMatches(Load& load, std::size_t first, std::size_t matches, std::size_t batch = 250,
                  const std::function<void(std::size_t, std::size_t)>& beforeBatch = {}) {
  std::size_t started = 0;
  std::vector<std::vector<std::uint8_t>> starts(matches * 2);
  const OnPacket count = [&](std::size_t c, const std::uint8_t* data, std::size_t size) {
    auto decoded = net::Decode(data, size, net::Direction::TO_CLIENT);
    if (!decoded.message) return;
    if (std::holds_alternative<net::StartResult>(*decoded.message)) ++started;
    if (std::holds_alternative<net::Spawned>(*decoded.message)) ++started;
    // A server of several loops sends the start where its session lives.
    if (const auto* move = std::get_if<net::Move>(&*decoded.message)) {
      if constexpr (requires { load.Move(c, 0, {}); }) {
        load.Move(c, static_cast<std::uint16_t>(move->port), MovedStart(starts[c], *move));
      } else {
        throw Failure("this load cannot move to another port");
      }
    }
  };
  const std::uint8_t sa = net::RoleBits(net::Role::STATE_AUTHORITY);
  const std::uint8_t ia = net::RoleBits(net::Role::INPUT_AUTHORITY);
  for (std::size_t from = 0; from < matches; from += batch) {
    const std::size_t to = std::min(matches, from + batch);
    if (beforeBatch) beforeBatch(from, to);
    const std::size_t expected = started + (to - from) * 3;
    for (int side = 0; side < 2; ++side) {
      for (std::size_t i = from; i < to; ++i) {
        net::StartGame start;
        start.properties.ints = {{"Match", static_cast<std::int32_t>(first + i)}};
        starts[2 * i + side] = net::Encode(start);
        load.Send(2 * i + side, starts[2 * i + side]);
      }
      const std::size_t answered = started + (to - from);
      PollUntil(load, count, [&] { return started >= answered; });
    }
    for (std::size_t i = from; i < to; ++i) {
      load.Send(
          2 * i,
          net::Encode(net::Spawn{{1, "Bench", 2, {{"ToClient", sa, ia}, {"ToHost", ia, sa}}, {}}}));
    }
    PollUntil(load, count, [&] { return started >= expected; });
  }
}

// What the scheduler says of a process's threads, summed: time on a CPU and time ready to run
// but waiting for one. On a shared machine the second shows whether a run measured the server
// or the neighbours.
struct Sched {
  std::uint64_t runNs = 0;
  std::uint64_t waitNs = 0;
};

inline Sched SchedOf(pid_t pid) {
  Sched sched;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
      std::uint64_t run = 0, wait = 0;
      if (in >> run >> wait) {
        sched.runNs += run;
        sched.waitNs += wait;
      }
    }
    closedir(dir);
  }
  return sched;
}

}  // namespace bench
