/*
 * Builds one Server per relay thread, at least one, over a single RelayShared, and runs them side
 * by side. Open comes before Run.
 */
#include "server/relay.h"

#include <algorithm>
#include <thread>

namespace server {

Relay::Relay(const Options& options, Matchmaker& matchmaker, Metrics& metrics)
    : shared_(matchmaker, std::max<std::size_t>(options.relayThreads, 1)) {
  for (std::size_t i = 0; i < shared_.loops.size(); ++i) {
    loops_.push_back(std::make_unique<Server>(options, shared_, metrics, i));
  }
}

// Stops at the first loop that fails; those before it stay open.
bool Relay::Open(std::string& error) {
  for (auto& loop : loops_) {
    if (!loop->Open(error)) return false;
  }
  return true;
}

void Relay::WatchRelayed(const Server::RelayWatcher& watcher) {
  for (auto& loop : loops_) loop->WatchRelayed(watcher);
}

void Relay::WatchSeated(const Server::SeatWatcher& watcher) {
  for (auto& loop : loops_) loop->WatchSeated(watcher);
}

// The first loop runs on the calling thread, which then waits for the others, so both flags
// outlive their use.
void Relay::Run(const std::atomic<bool>& stop, const std::atomic<bool>& drain) {
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < loops_.size(); ++i) {
    threads.emplace_back([&, i] { loops_[i]->Run(stop, drain); });
  }
  loops_.front()->Run(stop, drain);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace server
