#pragma once

#include <array>
#include <vector>

#include "engine/math.h"
#include "engine/render/draw_list.h"

namespace engine {

// A command's quad as a local frame: x runs from the bottom-left corner towards the bottom-right
// one, y towards the top-left one, both in screen pixels, so rotation and scale carry over.
struct QuadFrame {
  Vec2 origin;
  Vec2 xAxis{1, 0};  // unit vectors
  Vec2 yAxis{0, 1};
  float width = 0;
  float height = 0;

  // False for a quad with no area or with coordinates that are not finite or absurdly large.
  static bool From(const std::array<Vec2, 4>& corners, QuadFrame& frame);
  Vec2 At(float x, float y) const { return origin + xAxis * x + yAxis * y; }
  // The screen corners of a rectangle given in this frame, in draw-command order.
  std::array<Vec2, 4> Corners(Rect local) const;
};

// The outline of a command's shape, in screen pixels, going once round it. Every shape is
// star-shaped about the quad's centre, so a triangle fan from the centre fills it. Curves get
// points in proportion to their size on screen. Returns false, leaving `out` empty, when there
// is nothing to draw. `out` is reused, so an unchanged shape allocates nothing.
bool ShapeOutline(const DrawCommand& command, std::vector<Vec2>& out);

}  // namespace engine
