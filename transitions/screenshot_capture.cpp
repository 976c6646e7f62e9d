#include "transitions/screenshot_capture.h"

#include <algorithm>
#include <cmath>

namespace screenshot {

namespace {

using engine::Color;
using engine::Vec2;

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color Bilinear(const engine::Image& read, Vec2 s) {
  const int width = read.Width(), height = read.Height();
  int xa = static_cast<int>(std::floor(s.x));
  int xb = std::min(xa + 1, width - 1);
  int ya = static_cast<int>(std::floor(s.y));
  int yb = std::min(ya + 1, height - 1);
  float tx = std::clamp(s.x - static_cast<float>(xa), 0.0f, 1.0f);
  float ty = std::clamp(s.y - static_cast<float>(ya), 0.0f, 1.0f);
  Color rowA = Mix(read.GetColor(xa, ya), read.GetColor(xb, ya), tx);
  Color rowB = Mix(read.GetColor(xa, yb), read.GetColor(xb, yb), tx);
  return Mix(rowA, rowB, ty);
}

// Halves go to the even neighbour, as the capture's sizes are specified.
int RoundHalfEven(float value) {
  float floor = std::floor(value);
  float diff = value - floor;
  int whole = static_cast<int>(floor);
  if (diff > 0.5f) return whole + 1;
  if (diff < 0.5f) return whole;
  return whole % 2 == 0 ? whole : whole + 1;
}

}  // namespace

std::optional<Bounds> ClampedBounds(const std::array<engine::Vec2, 4>& corners, engine::Rect view) {
  float xMin = corners[0].x, xMax = corners[0].x, yMin = corners[0].y, yMax = corners[0].y;
  for (const Vec2& c : corners) {
    xMin = std::min(xMin, c.x);
    xMax = std::max(xMax, c.x);
    yMin = std::min(yMin, c.y);
    yMax = std::max(yMax, c.y);
  }
  xMin = std::clamp(xMin, view.x, view.xMax());
  xMax = std::clamp(xMax, view.x, view.xMax());
  yMin = std::clamp(yMin, view.y, view.yMax());
  yMax = std::clamp(yMax, view.y, view.yMax());
  Bounds bounds;
  bounds.x0 = static_cast<int>(std::floor(xMin));
  bounds.width = static_cast<int>(std::ceil(xMax)) - bounds.x0;
  bounds.y0 = static_cast<int>(std::floor(yMin));
  bounds.height = static_cast<int>(std::ceil(yMax)) - bounds.y0;
  if (bounds.width < 2 || bounds.height < 2) return std::nullopt;
  return bounds;
}

engine::Image Straighten(const engine::Image& read, const std::array<engine::Vec2, 4>& corners,
                         const Bounds& bounds, bool transparentBackground) {
  const Vec2 origin{static_cast<float>(bounds.x0), static_cast<float>(bounds.y0)};
  const Vec2 p = corners[0] - origin;
  const Vec2 u = corners[3] - corners[0];
  const Vec2 v = corners[1] - corners[0];
  const int outW = std::max(1, RoundHalfEven(std::hypot(u.x, u.y)));
  const int outH = std::max(1, RoundHalfEven(std::hypot(v.x, v.y)));
  const Color outside = transparentBackground ? Color{0, 0, 0, 0} : Color{0, 0, 0, 1};
  const float maxX = static_cast<float>(bounds.width - 1);
  const float maxY = static_cast<float>(bounds.height - 1);
  engine::Image result(outW, outH);
  for (int j = 0; j < outH; ++j) {
    for (int k = 0; k < outW; ++k) {
      float fu = (static_cast<float>(k) + 0.5f) / static_cast<float>(outW);
      float fv = (static_cast<float>(j) + 0.5f) / static_cast<float>(outH);
      Vec2 s = p + u * fu + v * fv;
      bool out = s.x < 0 || s.y < 0 || s.x > maxX || s.y > maxY;
      result.SetColor(k, j, out ? outside : Bilinear(read, s));
    }
  }
  return result;
}

}  // namespace screenshot
