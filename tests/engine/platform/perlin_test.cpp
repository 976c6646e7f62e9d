/*
 * Checks the noise by its properties and some known values: results from 0 to 1, small changes for
 * small moves, a repeat after 256, and a usable answer for NaN, infinite or huge coordinates.
 */
#include "engine/platform/perlin.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PerlinNoise, StaysInRangeAndSpreadsOverIt) {
  // The starting values are reversed on purpose, so the first sample replaces them.
  float low = 1, high = 0;
  for (int i = -300; i < 300; ++i) {
    for (int j = -30; j < 30; ++j) {
      float value = PerlinNoise(i * 0.37f, j * 0.61f);
      ASSERT_GE(value, 0.0f);
      ASSERT_LE(value, 1.0f);
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  EXPECT_LT(low, 0.2f);
  EXPECT_GT(high, 0.8f);
}

TEST(PerlinNoise, IsDeterministicSmoothAndPeriodic) {
  // Gradient noise is zero at whole coordinates, which is the middle of the 0 to 1 range.
  EXPECT_FLOAT_EQ(PerlinNoise(3, 7), 0.5f);
  // Known answers: a change of table or formula shows here.
  EXPECT_NEAR(PerlinNoise(0.5f, 0.5f), 0.25, 1e-6);
  EXPECT_NEAR(PerlinNoise(12.3f, -4.56f), 0.5109414, 1e-6);

  for (float x = 0; x < 20; x += 0.173f) {
    float here = PerlinNoise(x, 1.3f);
    EXPECT_LT(std::fabs(PerlinNoise(x + 0.001f, 1.3f) - here), 0.01f) << x;
    // The tolerance is wide because a float near 256 has steps of about 0.00003, so adding 256
    // rounds x a little.
    EXPECT_NEAR(PerlinNoise(x + 256, 1.3f), here, 1e-3f) << x;
  }
}

TEST(PerlinNoise, OddCoordinatesGiveAValueInRange) {
  constexpr float INF = std::numeric_limits<float>::infinity();
  for (float x : {1e30f, -1e30f, std::nanf(""), INF, -INF, -0.0f}) {
    float value = PerlinNoise(x, x);
    EXPECT_GE(value, 0.0f) << x;
    EXPECT_LE(value, 1.0f) << x;
  }
  EXPECT_EQ(PerlinNoise(std::nanf(""), 1), 0.5f);
}

}  // namespace
}  // namespace engine
