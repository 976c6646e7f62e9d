/*
 * Turns a command's quad and shape into a polygon in screen pixels. QuadFrame::From checks the
 * corners and derives a local frame; the shape functions then work in that frame's unrotated
 * coordinates, and At maps each point to the screen.
 */
#include "engine/render/shape_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float FAR_AWAY = 1e7f;         // pixels; beyond this a coordinate is garbage
constexpr float PIXELS_PER_SEGMENT = 4;  // curve flatness
constexpr float REGULAR_STAR_INNER = 0.382f;

// An arc of 31.4 pixels gives 8 segments; the limits keep tiny curves round and huge ones
// affordable.
int SegmentsFor(float arcLength, int least) {
  int n = static_cast<int>(std::ceil(arcLength / PIXELS_PER_SEGMENT));
  return std::clamp(n, least, 256);
}

bool Usable(Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < FAR_AWAY &&
         std::abs(p.y) < FAR_AWAY;
}

// A quarter arc of radius r around a local centre, from angle `start` counterclockwise.
void AddArc(const QuadFrame& f, Vec2 centre, float r, float start, std::vector<Vec2>& out) {
  constexpr float QUARTER = std::numbers::pi_v<float> / 2;
  int n = SegmentsFor(r * QUARTER, 2);
  for (int i = 0; i <= n; ++i) {
    float a = start + QUARTER * i / n;
    out.push_back(f.At(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
  }
}

void RoundedRect(const QuadFrame& f, float radius, std::vector<Vec2>& out) {
  constexpr float PI = std::numbers::pi_v<float>;
  float w = f.width, h = f.height;
  // The radius is a share of the shorter side; at 0.5 the arcs meet and a square becomes a circle.
  float r = std::clamp(radius, 0.0f, 0.5f) * std::min(w, h);
  if (r <= 0.5f) {
    out.insert(out.end(), {f.At(0, 0), f.At(w, 0), f.At(w, h), f.At(0, h)});
    return;
  }
  // Counterclockwise from the bottom-right corner. Each arc ends where a straight side begins, so
  // the sides need no points of their own.
  AddArc(f, {w - r, r}, r, -PI / 2, out);
  AddArc(f, {w - r, h - r}, r, 0, out);
  AddArc(f, {r, h - r}, r, PI / 2, out);
  AddArc(f, {r, r}, r, PI, out);
}

void Ellipse(const QuadFrame& f, std::vector<Vec2>& out) {
  float rx = f.width / 2, ry = f.height / 2;
  // Pi times (rx + ry) approximates the perimeter, and is exact for a circle.
  int n = SegmentsFor(std::numbers::pi_v<float> * (rx + ry), 12);
  for (int i = 0; i < n; ++i) {
    float a = 2 * std::numbers::pi_v<float> * i / n;
    out.push_back(f.At(rx + rx * std::cos(a), ry + ry * std::sin(a)));
  }
}

// Five points, the first straight up, outer points on the ellipse the quad inscribes.
void Star(const QuadFrame& f, float radius, std::vector<Vec2>& out) {
  float inner = radius > 0 ? std::min(radius, 1.0f) : REGULAR_STAR_INNER;
  float rx = f.width / 2, ry = f.height / 2;
  for (int i = 0; i < 10; ++i) {
    // Steps of 36 degrees from straight up; even points are outer tips, odd ones are pulled in by
    // `inner`.
    float a = std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> * i / 5;
    float k = i % 2 == 0 ? 1.0f : inner;
    out.push_back(f.At(rx + k * rx * std::cos(a), ry + k * ry * std::sin(a)));
  }
}

}  // namespace

bool QuadFrame::From(const std::array<Vec2, 4>& corners, QuadFrame& frame) {
  for (Vec2 c : corners) {
    if (!Usable(c)) return false;
  }
  // Only three corners shape the frame; the top-right one is checked but otherwise unused, so the
  // quad is taken to be a parallelogram.
  Vec2 x = corners[3] - corners[0];
  Vec2 y = corners[1] - corners[0];
  float w = x.Length(), h = y.Length();
  // Also keeps the divisions below away from zero.
  if (w < 1e-3f || h < 1e-3f) return false;
  frame = {corners[0], x / w, y / h, w, h};
  return true;
}

std::array<Vec2, 4> QuadFrame::Corners(Rect local) const {
  return {At(local.x, local.y), At(local.x, local.yMax()), At(local.xMax(), local.yMax()),
          At(local.xMax(), local.y)};
}

bool ShapeOutline(const DrawCommand& command, std::vector<Vec2>& out) {
  out.clear();
  QuadFrame frame;
  if (!QuadFrame::From(command.corners, frame)) return false;
  switch (command.shape) {
    case ShapeKind::Rect:
      // Radius 0 takes the square-cornered branch, which gives just four points.
      RoundedRect(frame, 0, out);
      break;
    case ShapeKind::RoundedRect:
      RoundedRect(frame, command.radius, out);
      break;
    case ShapeKind::Ellipse:
      Ellipse(frame, out);
      break;
    case ShapeKind::Star:
      Star(frame, command.radius, out);
      break;
  }
  return true;
}

}  // namespace engine
