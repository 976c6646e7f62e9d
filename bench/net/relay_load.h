#pragma once

// What the relay benches share: a call stamped with its send time, set-up of the matches through
// the real protocol, and a failure that ends a run with its children stopped. A load is anything
// with Send(connection, bytes) and Poll(waitMs, onPacket): LoadClient over ENet, or WebSockets.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/net/load_client.h"
#include "net/protocol.h"
#include "net/types.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using OnPacket = LoadClient::OnPacket;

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

// The send time a call's text carries.
// An encoded start said again after a Move, with the ticket of the seat held where it moved.
inline std::vector<std::uint8_t> MovedStart(const std::vector<std::uint8_t>& start,
                                            const net::Move& move) {
  auto decoded = net::Decode(start.data(), start.size(), net::Direction::TO_SERVER);
  auto* game = decoded.message ? std::get_if<net::StartGame>(&*decoded.message) : nullptr;
  if (!game) return start;
  game->ticket = move.ticket;
  return net::Encode(*game);
}

inline std::int64_t SentAt(const std::string& text) {
  return std::atoll(text.c_str());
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

}  // namespace bench
