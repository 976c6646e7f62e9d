#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace games {

// A token bucket per key (an address, a player's token hash): `rate` requests a second on
// average, `burst` at once. It forgets keys whose buckets have filled up again when it holds
// too many. Safe from several threads.
class RateLimit {
 public:
  static constexpr std::size_t MAX_KEYS = 100000;

  RateLimit(double rate, double burst) : rate_(rate), burst_(burst) {}

  // Takes one request's token; false when the key has none left.
  bool Take(const std::string& key) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= MAX_KEYS) Forget(now);
    auto [it, made] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!made) {
      bucket.tokens = std::min(burst_, bucket.tokens + Seconds(now - bucket.refill) * rate_);
      bucket.refill = now;
    }
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    double tokens;
    Clock::time_point refill;
  };
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  void Forget(Clock::time_point now) {
    const double full = burst_ / rate_;
    std::erase_if(buckets_,
                  [&](const auto& entry) { return Seconds(now - entry.second.refill) >= full; });
    if (buckets_.size() >= MAX_KEYS) buckets_.clear();
  }

  double rate_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace games
