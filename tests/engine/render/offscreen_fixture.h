/*
 * Gives render tests a small software surface and a draw list: a test adds commands, then Frame
 * draws them and returns the pixels.
 */
#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"

namespace engine::testing {

inline constexpr Image::Pixel PAPER{255, 255, 255, 255};
inline constexpr Image::Pixel INK{200, 30, 40, 255};
// The same colour as INK: C8, 1E, 28 are 200, 30, 40.
inline constexpr Color INK_COLOR = Color::Hex(0xC81E28);

// A software renderer drawing into a small offscreen surface, cleared to white.
class OffscreenTest : public ::testing::Test {
 protected:
  static constexpr int WIDTH = 64;
  static constexpr int HEIGHT = 48;

  void SetUp() override {
    // Both variables must be set before the renderer is made, since SDL reads them then.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    renderer_ = MakeOffscreenRenderer(WIDTH, HEIGHT);
    ASSERT_NE(renderer_, nullptr);
    renderer_->Clear(Color{1, 1, 1, 1});
  }

  DrawCommand& AddShape(ShapeKind shape, std::array<Vec2, 4> corners, float radius = 0) {
    DrawCommand& c = list_.Add(DrawCommand::Kind::Shape);
    c.shape = shape;
    c.corners = corners;
    c.radius = radius;
    c.color = INK_COLOR;
    return c;
  }

  // Empties the list but not the surface: the next frame is drawn over this one unless the test
  // clears it.
  Image Frame() {
    renderer_->Draw(list_);
    list_.Clear();
    return renderer_->ReadPixels(0, 0, WIDTH, HEIGHT);
  }

  std::unique_ptr<SdlRenderer> renderer_;
  DrawList list_;
};

}  // namespace engine::testing
