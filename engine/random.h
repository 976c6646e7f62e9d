#pragma once

#include <cstdint>

namespace engine {

// A seedable pseudo-random generator (PCG32: 64-bit state, 32-bit output). Cheap to copy; one
// object per stream of draws keeps streams independent and reproducible.
class Random {
 public:
  // Seeded from the operating system's entropy source.
  Random();
  explicit Random(std::uint64_t seed);

  // Restarts the sequence: the same seed gives the same draws.
  void InitState(std::uint64_t seed);

  // Inline: generators draw millions of these.
  std::uint32_t NextU32() {
    std::uint64_t old = state_;
    state_ = old * MULTIPLIER + increment_;
    auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    auto rot = static_cast<std::uint32_t>(old >> 59U);
    return (xorShifted >> rot) | (xorShifted << ((32U - rot) & 31U));
  }
  // Uniform in [0, 1).
  double Value();
  // Uniform in [minInclusive, maxExclusive); minInclusive itself when the two are equal.
  // Throws std::invalid_argument when minInclusive > maxExclusive or the range leaves 32 bits.
  // 64-bit bounds so that max + 1 of an int never overflows.
  int Next(std::int64_t minInclusive, std::int64_t maxExclusive);
  // Uniform in [0, bound); 0 when bound is 0. Lemire's multiply-and-reject: exact uniformity
  // without a division in the common case.
  std::uint32_t Below(std::uint32_t bound) {
    if (bound == 0) return 0;
    std::uint64_t product = static_cast<std::uint64_t>(NextU32()) * bound;
    if (static_cast<std::uint32_t>(product) < bound) return BelowSlow(bound, product);
    return static_cast<std::uint32_t>(product >> 32);
  }

  // The engine's shared generator, what the engine's random functions draw from.
  static Random& Shared();

 private:
  static constexpr std::uint64_t MULTIPLIER = 6364136223846793005ULL;
  // The rare rejection path of Below.
  std::uint32_t BelowSlow(std::uint32_t bound, std::uint64_t product);

  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace engine
