// The software renderer's shortcuts, which must not change a pixel: filled shapes blitted from
// textures once they have been seen again, and the frame's unchanging first commands copied
// from a layer. Every frame is compared with the same commands drawn from nothing by a fresh
// renderer, which rasterizes each shape as triangles.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/backend/sdl/sdl_shape_cache.h"
#include "tests/engine/render/offscreen_fixture.h"

namespace engine::testing {
namespace {

constexpr int W = 120;
constexpr int H = 90;
constexpr Color PAGE = Color::Hex(0xFBF8EF);

// A quad of `size` centred at `centre`, turned by `degrees`.
std::array<Vec2, 4> Turned(Vec2 centre, Vec2 size, float degrees) {
  const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  auto at = [&](float x, float y) {
    return Vec2{centre.x + x * c - y * s, centre.y + x * s + y * c};
  };
  const float w = size.x / 2, h = size.y / 2;
  return {at(-w, -h), at(-w, h), at(w, h), at(w, -h)};
}

void Shape(DrawList& list, ShapeKind kind, std::array<Vec2, 4> corners, Color color,
           float radius = 0.08f) {
  DrawCommand& c = list.Add(DrawCommand::Kind::Shape);
  c.shape = kind;
  c.corners = corners;
  c.color = color;
  c.radius = radius;
}

// A page: ruled lines, a translucent wash, tilted notes with translucent shadows at fractions of
// a pixel, round and starred marks, a note cut by the left and top edges, and a clipped panel.
// `moved` shifts the panel's shape (a part that changes); `early` recolours the first line.
void Page(DrawList& list, float moved, bool early = false) {
  list.Clear();
  for (int y = 6; y < H; y += 12) {
    Shape(list, ShapeKind::Rect, DrawCommand::Quad({0, float(y), W, 1}),
          early && y == 6 ? Color::Hex(0xE63946) : Color::Hex(0xD6E4F0));
  }
  Shape(list, ShapeKind::Rect, DrawCommand::Quad({10, 0, 2, H}), Color::Hex(0xF2A7A7));
  Shape(list, ShapeKind::Rect, DrawCommand::Quad({30, 20, 50, 40}), Color{0.2f, 0.3f, 0.9f, 0.3f});
  for (int i = 0; i < 4; ++i) {
    const Vec2 centre{22.3f + 25.7f * i, 60.6f - 7.3f * i};
    const float tilt = -3.0f + 2.1f * i;
    Shape(list, ShapeKind::RoundedRect, Turned(centre + Vec2{2.5f, -3.25f}, {20, 20}, tilt),
          Color{0, 0, 0, 0.25f});
    Shape(list, ShapeKind::RoundedRect, Turned(centre, {20, 20}, tilt),
          i % 2 ? Color::Hex(0xA0C4FF) : Color::Hex(0xFFE66D));
  }
  Shape(list, ShapeKind::Ellipse, Turned({95.4f, 20.2f}, {14, 14}, 0), Color::Hex(0x2A9D8F, 0.7f));
  Shape(list, ShapeKind::Star, Turned({60.2f, 12.7f}, {16, 15}, 10), Color::Hex(0xE63946));
  Shape(list, ShapeKind::RoundedRect, Turned({2.2f, 86.6f}, {18, 16}, 5), Color::Hex(0xFFE66D));
  list.PushClip({70, 30, 40, 30});
  Shape(list, ShapeKind::RoundedRect, Turned({90.5f + moved, 45.5f}, {50, 20}, 2),
        Color{1, 0.5f, 0, 0.6f});
  list.PopClip();
  Shape(list, ShapeKind::RoundedRect, Turned({40.0f, 30.4f}, {16, 16}, 3),
        Color{0.1f, 0.6f, 0.3f, 0.8f});
}

Image Pixels(SdlRenderer& renderer) {
  return renderer.ReadPixels(0, 0, W, H);
}

// The list drawn once, from nothing: every shape rasterized.
Image FromNothing(const DrawList& list) {
  auto fresh = MakeOffscreenRenderer(W, H);
  fresh->Clear(PAGE);
  fresh->Draw(list);
  return Pixels(*fresh);
}

class DrawCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    renderer_ = MakeOffscreenRenderer(W, H);
    ASSERT_NE(renderer_, nullptr);
  }

  std::unique_ptr<SdlRenderer> renderer_;
  DrawList list_;
};

TEST_F(DrawCacheTest, ShapesBlittedFromTheCacheHaveTheirRasterizedPixels) {
  Page(list_, 0);
  const Image expected = FromNothing(list_);
  for (int frame = 0; frame < 3; ++frame) {
    renderer_->Clear(PAGE);
    renderer_->Draw(list_);
    EXPECT_TRUE(Pixels(*renderer_).Bytes() == expected.Bytes()) << "frame " << frame;
  }
  EXPECT_GE(renderer_->Shapes()->Textures(), 8u) << "the notes, shadows and marks are kept";
  // Moved by a whole pixel, a kept shape may be blitted elsewhere: still the same pixels.
  Page(list_, 1);
  for (int frame = 0; frame < 2; ++frame) {
    renderer_->Clear(PAGE);
    renderer_->Draw(list_);
    EXPECT_TRUE(Pixels(*renderer_).Bytes() == FromNothing(list_).Bytes()) << "moved, " << frame;
  }
}

TEST_F(DrawCacheTest, FramesDrawnOverTheLayerAreTheFramesDrawnWhole) {
  std::size_t mostCopied = 0;
  for (int frame = 0; frame < 40; ++frame) {
    // The panel's shape moves a third of a pixel a frame; the first line changes at frame 20.
    Page(list_, frame / 3.0f, frame == 20);
    ASSERT_TRUE(renderer_->DrawFrame(PAGE, {&list_}));
    mostCopied = std::max(mostCopied, renderer_->LayerCommands());
    if (frame == 20) {
      EXPECT_EQ(renderer_->LayerCommands(), 0u) << "its first command changed";
    }
    ASSERT_TRUE(Pixels(*renderer_).Bytes() == FromNothing(list_).Bytes()) << "frame " << frame;
  }
  // The layer stops outside the clip the moving shape is drawn in.
  ASSERT_GE(mostCopied, SdlRenderer::MIN_LAYER_COMMANDS);
  ASSERT_LT(mostCopied, list_.Size());
  EXPECT_EQ(list_[mostCopied].kind, DrawCommand::Kind::PushClip);
  // Pixels lost (a window covered): drawn whole again, over the layer, the same.
  renderer_->InvalidateFrame();
  ASSERT_TRUE(renderer_->DrawFrame(PAGE, {&list_}));
  EXPECT_EQ(renderer_->LastChange(), FrameDiff::Change::Everything);
  EXPECT_TRUE(Pixels(*renderer_).Bytes() == FromNothing(list_).Bytes());
}

}  // namespace
}  // namespace engine::testing
