#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/matchmaker.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/relay_shared.h"
#include "server/server.h"

namespace server {

// The realtime session service of one process over --relay-threads loops, one thread each, each
// with its ENet host on a port of its own (the i-th from --port on) and its WebSocket door. A
// session lives on one loop and both of its peers are served there, so a relayed call never
// leaves its loop: the first loop takes every start, and sends the peer to the loop of the
// session it joins, or to the next loop in turn for a new one (Move), where it starts again.
// Matchmaking (the directory, which numbers the sessions), the limits per address and the
// totals are shared by all loops.
class Relay {
 public:
  Relay(const Options& options, Matchmaker& matchmaker, Metrics& metrics);

  // Binds every loop's ports; false with a reason when one cannot.
  bool Open(std::string& error);
  std::uint16_t Port() const { return loops_.front()->Port(); }
  std::uint16_t WebSocketPort() const { return loops_.front()->WebSocketPort(); }
  void WatchRelayed(const Server::RelayWatcher& watcher);
  void WatchSeated(const Server::SeatWatcher& watcher);
  // Runs every loop until `stop`, or until `drain` and the end of their matches (Server::Run).
  void Run(const std::atomic<bool>& stop, const std::atomic<bool>& drain);

 private:
  RelayShared shared_;
  std::vector<std::unique_ptr<Server>> loops_;
};

}  // namespace server
