#pragma once

#include <array>
#include <optional>

#include "engine/math.h"
#include "engine/render/image.h"

// The pixel work of a screen capture: the screen area a rectangle covers, and its content turned
// back upright. Screen pixels count from the bottom-left, y up.
namespace screenshot {

// Whole pixels of the screen to read: the bounding box of the corners, clamped to the view.
struct Bounds {
  int x0 = 0, y0 = 0, width = 0, height = 0;
};

// None when the clamped box is narrower or lower than 2 pixels. Corners: bottom-left, top-left,
// top-right, bottom-right.
std::optional<Bounds> ClampedBounds(const std::array<engine::Vec2, 4>& corners, engine::Rect view);

// The rectangle's content, upright and sized to its on-screen edges, sampled bilinearly from
// `read` (the screen pixels of `bounds`). Samples outside `read` take (0, 0, 0, 0) with a
// transparent background, else opaque black.
engine::Image Straighten(const engine::Image& read, const std::array<engine::Vec2, 4>& corners,
                         const Bounds& bounds, bool transparentBackground);
// The same pixels; an upright rectangle the size of `read` is written over read's own, with no
// second image.
engine::Image Straighten(engine::Image&& read, const std::array<engine::Vec2, 4>& corners,
                         const Bounds& bounds, bool transparentBackground);

}  // namespace screenshot
