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

  std::uint32_t NextU32();
  // Uniform in [0, 1).
  double Value();
  // Uniform in [minInclusive, maxExclusive); minInclusive itself when the two are equal.
  // Throws std::invalid_argument when minInclusive > maxExclusive or the range leaves 32 bits.
  // 64-bit bounds so that max + 1 of an int never overflows.
  int Next(std::int64_t minInclusive, std::int64_t maxExclusive);
  // Uniform in [0, bound); 0 when bound is 0.
  std::uint32_t Below(std::uint32_t bound);

  // The engine's shared generator, what the engine's random functions draw from.
  static Random& Shared();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace engine
