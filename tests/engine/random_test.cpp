/*
 * Checks that a seeded generator repeats its sequence and that its draws stay inside half-open
 * ranges, including empty, full-width and invalid ones.
 */
#include "engine/random.h"

#include <climits>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

using engine::Random;

TEST(Random, SameSeedSameSequence) {
  Random a(42);
  Random b(7);
  b.InitState(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU32(), b.NextU32());
}

TEST(Random, ValueAndRangesStayInBounds) {
  Random random(1);
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    double v = random.Value();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    int n = random.Next(-3, 4);
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 4);
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(random.Next(5, 5), 5);
  EXPECT_EQ(random.Below(0), 0u);
  // The upper bound is exclusive, so INT_MAX itself is reachable only with a bound one past it.
  int wide = random.Next(INT_MIN, static_cast<std::int64_t>(INT_MAX) + 1);
  (void)wide;
  EXPECT_THROW(random.Next(6, 5), std::invalid_argument);
  const std::int64_t beyond = static_cast<std::int64_t>(INT_MAX) + 1;
  // Equal bounds are allowed, as 5, 5 shows, unless the value does not fit an int.
  EXPECT_THROW(random.Next(beyond, beyond), std::invalid_argument);
  EXPECT_THROW(random.Next(INT_MIN - 1LL, INT_MIN - 1LL), std::invalid_argument);
}
