#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace server {

// What the HTTP port says of the main loop: it stamps a heartbeat on every pass, and a loop
// whose stamp is older than STALL is stuck; ready while it takes new sessions.
class Health {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds STALL{5};

  Health() { Beat(); }
  void Beat(Clock::time_point now = Clock::now()) {
    beat_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
  }
  // How long ago the loop last turned.
  Clock::duration SinceBeat(Clock::time_point now = Clock::now()) const {
    return now - Clock::time_point(Clock::duration(beat_.load(std::memory_order_relaxed)));
  }
  bool Alive(Clock::time_point now = Clock::now()) const { return SinceBeat(now) < STALL; }

  void SetReady(bool ready) { ready_.store(ready); }
  bool Ready() const { return ready_.load(); }

 private:
  std::atomic<Clock::rep> beat_{0};
  std::atomic<bool> ready_{false};
};

}  // namespace server
