#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "net/reasons.h"
#include "server/health.h"
#include "server/histogram.h"

namespace server {

// What one address ran into: each a limit of its own, counted apart from the reasons on the wire.
enum class AddressLimit : std::uint8_t {
  CONNECT_RATE,  // a connect attempt over the address's rate, dropped before ENet saw it
  SLOTS,         // a connect attempt while the address holds its ENet slots, dropped
  PEERS,         // a connected peer over the address's peers, sent away
  HELLOS,        // a connected peer while the address has its unfinished hellos, sent away
  SESSIONS,      // a start that would host one session too many for the address
};
inline constexpr AddressLimit ADDRESS_LIMIT_LAST = AddressLimit::SESSIONS;
const char* ToString(AddressLimit limit);

// How the shared directory in Redis failed a server.
enum class RedisError : std::uint8_t {
  CONNECT,  // a connect refused or timed out
  COMMAND,  // a command with no answer in time, or the link lost under it
  REPLY,    // an error reply
};
inline constexpr RedisError REDIS_ERROR_LAST = RedisError::REPLY;
const char* ToString(RedisError error);

// Counters the relay loops write and the HTTP thread reads; each is one atomic, so a scrape may
// mix two neighbouring moments but never tears a number. Every loop adds to the counters and
// histograms; the gauges are the first loop's sums of every loop's part.
struct Metrics {
  std::string version;  // of the build, set before the HTTP port opens
  std::atomic<std::uint64_t> peers{0};
  std::atomic<std::uint64_t> peersConnecting{0};  // ENet slots whose handshake is unfinished
  std::atomic<std::uint64_t> peersUnwelcomed{0};  // connected, no hello yet
  std::atomic<std::uint64_t> sessionsOpen{0};     // taking players
  std::atomic<std::uint64_t> sessionsFull{0};     // every seat taken, or closed by the host
  std::atomic<std::uint64_t> sessionsCreated{0};
  std::atomic<std::uint64_t> matchesMade{0};  // sessions whose seats all filled
  std::atomic<std::uint64_t> messagesRelayed{0};
  std::atomic<std::uint64_t> redirects{0};  // players sent to the server holding their session
  std::atomic<std::uint64_t> bytesIn{0};
  std::atomic<std::uint64_t> bytesOut{0};
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(net::SHUTDOWN_REASON_LAST) + 1>
      refusedPeers{};  // peers sent away, by reason
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(net::NOTICE_CODE_LAST) + 1>
      refusedRequests{};  // requests refused with the peer kept, by code
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(ADDRESS_LIMIT_LAST) + 1>
      addressRefusals{};
  // Failed calls to Redis, by what failed.
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(REDIS_ERROR_LAST) + 1>
      redisErrors{};
  std::atomic<std::uint64_t> redisReconnects{0};  // links to Redis made again after one was lost
  // From a session's creation to its last seat taken, for those that filled.
  Histogram timeToMatch{0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60, 120, 300};
  // From a session's creation to its end, whatever ended it.
  Histogram sessionLength{1, 5, 10, 30, 60, 120, 300, 600, 1200, 1800, 3600};
  // From the loop taking a message off its socket to its forward handed to the peer's socket.
  Histogram relayLatency{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1};
  Health health;  // the main loop's heartbeat and readiness, for /healthz and /readyz

  void Refused(net::ShutdownReason reason) { ++refusedPeers[static_cast<std::size_t>(reason)]; }
  void Refused(net::NoticeCode code) { ++refusedRequests[static_cast<std::size_t>(code)]; }
  void Refused(AddressLimit limit) { ++addressRefusals[static_cast<std::size_t>(limit)]; }
  void Failed(RedisError error) { ++redisErrors[static_cast<std::size_t>(error)]; }

  // The Prometheus text exposition of every metric, the process's own included.
  std::string Render() const;
};

}  // namespace server
