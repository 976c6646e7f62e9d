#pragma once

namespace engine {

// Classic 2D gradient noise over Ken Perlin's permutation, mapped to 0..1: smooth, the same
// value for the same point on every run, 0.5 at whole coordinates, period 256 on each axis.
// Non-finite coordinates give 0.5.
float PerlinNoise(float x, float y);

}  // namespace engine
