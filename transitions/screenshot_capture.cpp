#include "transitions/screenshot_capture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

// Where one output column (or row) samples along its axis: the two read pixels and the weight
// of the second, or outside the read image.
struct Tap {
  int a = 0, b = 0;
  float t = 0;
  bool outside = false;
};

Tap TapAt(float s, int size) {
  Tap tap;
  tap.outside = !(s >= 0 && s <= static_cast<float>(size - 1));
  if (tap.outside) return tap;
  tap.a = static_cast<int>(std::floor(s));
  tap.b = std::min(tap.a + 1, size - 1);
  tap.t = std::clamp(s - static_cast<float>(tap.a), 0.0f, 1.0f);
  return tap;
}

// Image::SetColor's rounding, without its call: halves away from zero, in double so that adding
// the half is exact.
std::uint8_t ToByte(float channel) {
  double scaled = static_cast<double>(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
  return static_cast<std::uint8_t>(scaled + 0.5);
}

// An upright rectangle: x depends on the column alone and y on the row alone, so the taps are
// found once a column and once a row, and each pixel is the same blend the general path
// computes (same values, same order of operations), without its per-pixel calls.
class Upright {
 public:
  Upright(const engine::Image& read, Vec2 p, Vec2 u, Vec2 v, int outW, int outH)
      : read_(read),
        columns_(static_cast<std::size_t>(outW)),
        rows_(static_cast<std::size_t>(outH)) {
    for (int k = 0; k < outW; ++k) {
      float fu = (static_cast<float>(k) + 0.5f) / static_cast<float>(outW);
      columns_[k] = TapAt(p.x + u.x * fu, read.Width());
    }
    for (int j = 0; j < outH; ++j) {
      float fv = (static_cast<float>(j) + 0.5f) / static_cast<float>(outH);
      rows_[j] = TapAt(p.y + v.y * fv, read.Height());
    }
  }

  // Whether the result can be written over `read` itself: it has read's size, and every pixel
  // blends read pixels at or after its own place, which the pixels before it have not written.
  bool FitsInPlace() const {
    if (columns_.size() != static_cast<std::size_t>(read_.Width()) ||
        rows_.size() != static_cast<std::size_t>(read_.Height())) {
      return false;
    }
    auto atOrAfter = [](const std::vector<Tap>& taps) {
      for (std::size_t i = 0; i < taps.size(); ++i) {
        if (!taps[i].outside && static_cast<std::size_t>(taps[i].a) < i) return false;
      }
      return true;
    };
    return atOrAfter(columns_) && atOrAfter(rows_);
  }

  // Writes the result, rows of columns_.size() pixels, to `out` (read's own bytes when
  // FitsInPlace).
  void Write(std::uint8_t* out, engine::Image::Pixel outside) const {
    static const std::array<float, 256> UNIT = [] {
      std::array<float, 256> unit{};
      for (int i = 0; i < 256; ++i) unit[i] = static_cast<float>(i) / 255.0f;
      return unit;
    }();
    const std::uint8_t* bytes = read_.Bytes().data();
    const std::size_t stride = static_cast<std::size_t>(read_.Width()) * 4;
    for (const Tap& row : rows_) {
      const std::uint8_t* rowA = bytes + static_cast<std::size_t>(row.a) * stride;
      const std::uint8_t* rowB = bytes + static_cast<std::size_t>(row.b) * stride;
      for (const Tap& column : columns_) {
        if (row.outside || column.outside) {
          *out++ = outside.r;
          *out++ = outside.g;
          *out++ = outside.b;
          *out++ = outside.a;
          continue;
        }
        const std::uint8_t* aa = rowA + column.a * 4;
        const std::uint8_t* ba = rowA + column.b * 4;
        const std::uint8_t* ab = rowB + column.a * 4;
        const std::uint8_t* bb = rowB + column.b * 4;
        // In place, out may be aa: each channel is read before it is written.
        for (int c = 0; c < 4; ++c) {
          float lower = UNIT[aa[c]] + (UNIT[ba[c]] - UNIT[aa[c]]) * column.t;
          float upper = UNIT[ab[c]] + (UNIT[bb[c]] - UNIT[ab[c]]) * column.t;
          out[c] = ToByte(lower + (upper - lower) * row.t);
        }
        out += 4;
      }
    }
  }

 private:
  const engine::Image& read_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
};

// The capture's first corner and its two sides in the read image's pixels, and the size of
// the upright image they make.
struct Sides {
  Vec2 p, u, v;
  int outW, outH;
};

Sides SidesOf(const std::array<engine::Vec2, 4>& corners, const Bounds& bounds) {
  const Vec2 origin{static_cast<float>(bounds.x0), static_cast<float>(bounds.y0)};
  const Vec2 u = corners[3] - corners[0];
  const Vec2 v = corners[1] - corners[0];
  return {corners[0] - origin, u, v, std::max(1, RoundHalfEven(std::hypot(u.x, u.y))),
          std::max(1, RoundHalfEven(std::hypot(v.x, v.y)))};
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
  const auto [p, u, v, outW, outH] = SidesOf(corners, bounds);
  const Color outside = transparentBackground ? Color{0, 0, 0, 0} : Color{0, 0, 0, 1};
  if (u.y == 0 && v.x == 0) {
    const engine::Image::Pixel none{0, 0, 0, static_cast<std::uint8_t>(outside.a * 255)};
    engine::Image result(outW, outH);
    Upright(read, p, u, v, outW, outH).Write(result.Bytes().data(), none);
    return result;
  }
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

engine::Image Straighten(engine::Image&& read, const std::array<engine::Vec2, 4>& corners,
                         const Bounds& bounds, bool transparentBackground) {
  const auto [p, u, v, outW, outH] = SidesOf(corners, bounds);
  if (u.y == 0 && v.x == 0) {
    Upright upright(read, p, u, v, outW, outH);
    if (upright.FitsInPlace()) {
      const std::uint8_t alpha = transparentBackground ? 0 : 255;
      upright.Write(read.Bytes().data(), {0, 0, 0, alpha});
      return std::move(read);
    }
  }
  return Straighten(static_cast<const engine::Image&>(read), corners, bounds,
                    transparentBackground);
}

}  // namespace screenshot
