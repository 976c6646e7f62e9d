#pragma once

#include <string_view>

#include "engine/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"

namespace engine {

// Draws a frame and reads it back. Implemented by the backends (a window's GPU or software
// renderer, or an offscreen software surface).
class Renderer {
 public:
  virtual ~Renderer() = default;

  // The drawable size in pixels.
  virtual Vec2 OutputSize() const = 0;
  virtual void Clear(Color color) = 0;
  virtual void Draw(const DrawList& list) = 0;
  // The pixels drawn so far this frame in the rectangle (screen pixels, origin bottom-left),
  // as an image whose rows count from the bottom. Parts outside the output read as transparent.
  virtual Image ReadPixels(int x, int y, int width, int height) = 0;
  // The size in pixels the text takes on one line.
  virtual Vec2 MeasureText(std::string_view text, float fontSize, FontFace face) = 0;
};

}  // namespace engine
