#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/shared_directory.h"

namespace server {

// What one IP address holds now, over every loop.
struct AddressUse {
  std::size_t peers = 0;
  std::size_t hellos = 0;  // connected, no hello yet
  std::size_t sessions = 0;
};

// Connect attempts one IP address may still make.
struct ConnectBucket {
  double tokens = 0;
  std::chrono::steady_clock::time_point refill;
};

// One loop of the relay as the others see it. Each on cache lines of its own: a loop stamps its
// heartbeat on every pass, and a neighbour's stamps would otherwise pull its counters away.
struct alignas(64) LoopState {
  std::atomic<std::uint16_t> port{0};
  std::atomic<std::uint16_t> webSocketPort{0};
  std::atomic<std::size_t> peers{0};
  std::atomic<std::size_t> sessions{0};
  // The peers it takes sessions for: its share of --max-peers (the first loop keeps the rest of
  // its host for the starts passing through).
  std::atomic<std::size_t> share{0};
  std::atomic<bool> running{false};
  std::atomic<std::chrono::steady_clock::rep> beat{0};  // when it last turned
  // Its part of the gauges, which the first loop sums for /metrics.
  std::atomic<std::uint64_t> peersConnecting{0};
  std::atomic<std::uint64_t> peersUnwelcomed{0};
  std::atomic<std::uint64_t> sessionsOpen{0};
  std::atomic<std::uint64_t> sessionsFull{0};
};

// What the loops of one process share. They come here at a connect, a hello, a start or an end,
// never for a relayed message: each loop relays within its own sessions alone.
struct RelayShared {
  RelayShared(Matchmaker& matchmaker, std::size_t loopCount)
      : directory(matchmaker), loops(loopCount) {
    std::random_device device;
    char mark[17];
    std::snprintf(mark, sizeof mark, "%08x%08x", device(), device());
    runMark = mark;
  }

  SharedDirectory directory;
  // This run's mark: the directory numbers sessions afresh in a later run (and each server on
  // its own without Redis), so a session's identity is the mark and its number.
  std::string runMark;
  std::mutex addressesMutex;  // of `addresses` and `connectBuckets`
  std::unordered_map<std::uint32_t, AddressUse> addresses;
  std::unordered_map<std::uint32_t, ConnectBucket> connectBuckets;
  // Over every loop, for --max-peers and --max-sessions.
  std::atomic<std::size_t> peers{0};
  std::atomic<std::size_t> sessions{0};
  std::vector<LoopState> loops;
};

}  // namespace server
