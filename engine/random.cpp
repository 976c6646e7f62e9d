/*
 * Seeds the generator and turns its raw 32-bit draws into fractions and bounded integers. Both
 * constructors end in InitState, and each draw advances state_ through NextU32, so the number and
 * order of calls decide what comes next. The mutex guards the entropy device alone, not a
 * generator's state.
 */
#include "engine/random.h"

#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
constexpr std::uint64_t STREAM = 1442695040888963407ULL;

// One device for every generator: opening one costs more than drawing from it.
std::uint64_t EntropySeed() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard lock(mutex);
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
}  // namespace

Random::Random() : Random(EntropySeed()) {}

Random::Random(std::uint64_t seed) {
  InitState(seed);
}

void Random::InitState(std::uint64_t seed) {
  state_ = 0;
  // The increment must be odd for the state to run through all 2^64 values.
  increment_ = STREAM | 1;
  NextU32();
  // Added between two steps, so the seed is already multiplied into the state before the first
  // draw.
  state_ += seed;
  NextU32();
}

double Random::Value() {
  // 53 random bits: every value is a multiple of 2^-53 below 1.
  std::uint64_t bits = (static_cast<std::uint64_t>(NextU32()) << 21) ^ (NextU32() >> 11);
  return static_cast<double>(bits & ((1ULL << 53) - 1)) * 0x1.0p-53;
}

std::uint32_t Random::BelowSlow(std::uint32_t bound, std::uint64_t product) {
  auto low = static_cast<std::uint32_t>(product);
  // This is 2^32 mod bound: for bound 10 it is 6, so low halves 0 to 5 are redrawn and each result
  // keeps equally many products.
  std::uint32_t threshold = (0U - bound) % bound;
  while (low < threshold) {
    product = static_cast<std::uint64_t>(NextU32()) * bound;
    low = static_cast<std::uint32_t>(product);
  }
  return static_cast<std::uint32_t>(product >> 32);
}

int Random::Next(std::int64_t minInclusive, std::int64_t maxExclusive) {
  constexpr std::int64_t LOWEST = INT32_MIN;
  constexpr std::int64_t HIGHEST = INT32_MAX;
  if (minInclusive > maxExclusive) {
    throw std::invalid_argument("'minValue' (" + std::to_string(minInclusive) +
                                ") cannot be greater than maxValue (" +
                                std::to_string(maxExclusive) + ")");
  }
  if (minInclusive < LOWEST || minInclusive > HIGHEST || maxExclusive > HIGHEST + 1) {
    throw std::invalid_argument("random range beyond 32 bits");
  }
  if (minInclusive == maxExclusive) return static_cast<int>(minInclusive);
  std::int64_t span = maxExclusive - minInclusive;
  // The full int range spans 2^32, which does not fit Below's argument, but a raw draw already
  // covers it evenly.
  std::int64_t offset = span > UINT32_MAX ? NextU32() : Below(static_cast<std::uint32_t>(span));
  return static_cast<int>(minInclusive + offset);
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace engine
