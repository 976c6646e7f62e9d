#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/math.h"

namespace engine::ui {

// A 2D affine map: p' = (a·x + c·y + tx, b·x + d·y + ty). Used for the UI's local-to-parent and
// local-to-world transforms.
struct Transform2D {
  float a = 1, b = 0, c = 0, d = 1;
  float tx = 0, ty = 0;

  static constexpr Transform2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr Transform2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Counter-clockwise, in degrees (y up).
  static Transform2D Rotate(float degrees) {
    float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // Translate · Rotate · Scale: the usual order of a local pose.
  static Transform2D Pose(Vec2 position, float degrees, Vec2 scale) {
    return Translate(position) * Rotate(degrees) * Scale(scale);
  }

  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // This map after `o`: (this * o)(p) = this(o(p)).
  constexpr Transform2D operator*(const Transform2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  constexpr float Determinant() const { return a * d - b * c; }
  // The identity when the map has no inverse (a zero scale), so callers never divide by zero.
  constexpr Transform2D Inverse() const {
    float det = Determinant();
    if (det == 0 || !std::isfinite(det)) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  constexpr bool Invertible() const {
    float det = Determinant();
    return det != 0 && std::isfinite(det);
  }

  // Corners of a local rectangle: bottom-left, top-left, top-right, bottom-right.
  constexpr std::array<Vec2, 4> Corners(Rect r) const {
    return {Apply({r.x, r.y}), Apply({r.x, r.yMax()}), Apply({r.xMax(), r.yMax()}),
            Apply({r.xMax(), r.y})};
  }
};

// The screen-aligned bounds of four corners.
constexpr Rect BoundingRect(const std::array<Vec2, 4>& corners) {
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine::ui
