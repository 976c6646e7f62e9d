#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "net/reasons.h"

namespace server {

// Counters the main loop writes and the HTTP thread reads; each is one atomic, so a scrape may
// mix two neighbouring moments but never tears a number.
struct Metrics {
  std::atomic<std::uint64_t> peers{0};
  std::atomic<std::uint64_t> sessionsOpen{0};  // taking players
  std::atomic<std::uint64_t> sessionsFull{0};  // every seat taken, or closed by the host
  std::atomic<std::uint64_t> messagesRelayed{0};
  std::atomic<std::uint64_t> bytesIn{0};
  std::atomic<std::uint64_t> bytesOut{0};
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(net::SHUTDOWN_REASON_LAST) + 1>
      refusedPeers{};  // peers sent away, by reason
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(net::NOTICE_CODE_LAST) + 1>
      refusedRequests{};  // requests refused with the peer kept, by code

  void Refused(net::ShutdownReason reason) { ++refusedPeers[static_cast<std::size_t>(reason)]; }
  void Refused(net::NoticeCode code) { ++refusedRequests[static_cast<std::size_t>(code)]; }

  // The Prometheus text exposition of every counter.
  std::string Render() const;
};

}  // namespace server
