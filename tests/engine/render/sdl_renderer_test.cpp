/*
 * Draws small command lists through the SDL renderer and compares the pixels read back, with y
 * counted from the bottom. Most tests fill the fixture's list and call Frame, which empties the
 * list but leaves the surface, so a test that needs a blank page again clears it. One test goes
 * through DrawFrame instead, which works out what changed since the frame before. The window tests
 * start and stop SDL's video themselves and let the renderer go before its window. The last tests
 * cover how a GPU is told from a software rasterizer.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/backend/sdl/renderer_choice.h"
#include "engine/render/texture.h"
#include "tests/engine/render/offscreen_fixture.h"

namespace engine::testing {
namespace {

using Pixel = Image::Pixel;

std::string Where(int x, int y) {
  return "at " + std::to_string(x) + "," + std::to_string(y);
}

TEST_F(OffscreenTest, RectFillsExactlyItsPixelsCountedFromTheBottom) {
  AddShape(ShapeKind::Rect, DrawCommand::Quad({10, 5, 20, 10}));
  Image frame = Frame();
  ASSERT_EQ(frame.Width(), WIDTH);
  ASSERT_EQ(frame.Height(), HEIGHT);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      // Half-open on both axes: x 10 to 29 and y 5 to 14, so quads that share an edge neither
      // overlap nor leave a gap.
      bool inside = x >= 10 && x < 30 && y >= 5 && y < 15;
      ASSERT_EQ(frame.GetPixel(x, y), inside ? INK : PAPER) << Where(x, y);
    }
  }
}

TEST_F(OffscreenTest, ReadPixelsTakesASubRectangleAndLeavesOutsideTransparent) {
  AddShape(ShapeKind::Rect, DrawCommand::Quad({0, 0, 4, 4}));
  renderer_->Draw(list_);
  // Pixel x, y of the part is output x - 2, y + 2, so its first two columns lie off the output.
  Image part = renderer_->ReadPixels(-2, 2, 4, 4);
  ASSERT_EQ(part.Width(), 4);
  EXPECT_EQ(part.GetPixel(0, 0), Pixel{});  // x = -2: off the output
  EXPECT_EQ(part.GetPixel(2, 0), INK);      // output 0, 2
  EXPECT_EQ(part.GetPixel(3, 1), INK);      // output 1, 3
  EXPECT_EQ(part.GetPixel(2, 2), PAPER);    // output 0, 4
  // Wholly off the output, the part still has its 3 × 3 size and reads transparent; only a size of
  // zero gives an empty image.
  EXPECT_TRUE(renderer_->ReadPixels(WIDTH, 0, 3, 3).GetPixel(1, 1) == Pixel{});
  EXPECT_TRUE(renderer_->ReadPixels(0, 0, 0, 5).Empty());
}

struct ShapeCase {
  const char* name;
  ShapeKind shape;
  float radius;
  std::vector<std::pair<int, int>> filled;  // in the 40 × 40 quad at 12, 4
  std::vector<std::pair<int, int>> empty;
};

TEST_F(OffscreenTest, ShapesFillTheirOutlineAndLeaveTheRestOfTheQuad) {
  // The radius is a fraction of the side: 0.25 of 40 is 10 pixels, so the corner's circle is
  // centred at 10, 10. Pixel 4, 4 has its centre 7.8 from there and is filled; pixel 2, 1 is 11.3
  // away and stays empty.
  const std::vector<ShapeCase> cases = {
      {"rounded",
       ShapeKind::RoundedRect,
       0.25f,
       {{20, 20}, {0, 20}, {39, 20}, {20, 0}, {20, 39}, {4, 4}},
       {{0, 0}, {39, 0}, {0, 39}, {39, 39}, {2, 1}}},
      {"radius above half is a circle",
       ShapeKind::RoundedRect,
       3.0f,
       {{20, 20}, {1, 20}, {20, 38}},
       {{5, 5}, {34, 34}, {5, 34}}},
      {"ellipse",
       ShapeKind::Ellipse,
       0,
       {{20, 20}, {1, 20}, {38, 20}, {20, 1}, {20, 38}},
       {{0, 0}, {5, 5}, {34, 34}, {39, 0}}},
      // Points up; between two arms near the outer circle is empty.
      {"star",
       ShapeKind::Star,
       0,
       {{20, 20}, {20, 36}, {4, 25}, {35, 25}, {10, 6}},
       {{0, 0}, {39, 39}, {12, 36}, {20, 3}}},
  };
  for (const ShapeCase& c : cases) {
    // Without this the shape before would still be on the surface, and its ink would fail the
    // empty points.
    renderer_->Clear(Color{1, 1, 1, 1});
    AddShape(c.shape, DrawCommand::Quad({12, 4, 40, 40}), c.radius);
    Image frame = Frame();
    for (auto [x, y] : c.filled) {
      EXPECT_EQ(frame.GetPixel(12 + x, 4 + y), INK) << c.name << " " << Where(x, y);
    }
    for (auto [x, y] : c.empty) {
      EXPECT_EQ(frame.GetPixel(12 + x, 4 + y), PAPER) << c.name << " " << Where(x, y);
    }
  }
}

TEST_F(OffscreenTest, RotatedQuadIsADiamond) {
  // A 20 × 20 square turned 45° about 32, 24.
  std::array<Vec2, 4> corners;
  // Corners go bottom-left, top-left, top-right, bottom-right, the order the commands' corners
  // follow.
  const Vec2 local[4] = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
  const float a = std::numbers::pi_v<float> / 4;
  for (int i = 0; i < 4; ++i) {
    corners[i] = {32 + local[i].x * std::cos(a) - local[i].y * std::sin(a),
                  24 + local[i].x * std::sin(a) + local[i].y * std::cos(a)};
  }
  AddShape(ShapeKind::Rect, corners);
  Image frame = Frame();
  EXPECT_EQ(frame.GetPixel(32, 24), INK);
  EXPECT_EQ(frame.GetPixel(32, 24 + 12), INK);  // tips reach 14.1 from the centre
  EXPECT_EQ(frame.GetPixel(32 - 12, 24), INK);
  // The diamond holds the points whose x and y distances from the centre add up to at most 14.1.
  // Here they add up to 16, and below to 18.
  EXPECT_EQ(frame.GetPixel(32 + 8, 24 + 8), PAPER);  // the unrotated square's corners
  EXPECT_EQ(frame.GetPixel(32 - 9, 24 - 9), PAPER);
}

TEST_F(OffscreenTest, NestedClipsIntersectAndPopRestoresTheOuter) {
  const auto whole = DrawCommand::Quad({0, 0, WIDTH, HEIGHT});
  list_.PushClip({10, 10, 30, 20});  // 10..40 × 10..30
  list_.PushClip({30, 0, 30, 25});   // with the outer: 30..40 × 10..25
  AddShape(ShapeKind::Rect, whole).color = Color::Hex(0x0000FF);
  list_.PopClip();
  // Only the outer clip is left now, so this full-height strip is cut to 10..20 × 10..30. Had the
  // inner clip stayed, nothing of it would show.
  AddShape(ShapeKind::Rect, DrawCommand::Quad({0, 0, 20, HEIGHT}));
  list_.PopClip();
  AddShape(ShapeKind::Rect, DrawCommand::Quad({0, 40, WIDTH, 8})).color = Color::Hex(0x00FF00);
  Image frame = Frame();
  const Pixel blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      Pixel expected = PAPER;
      // The three regions do not overlap, so the order of these tests does not matter.
      if (x >= 30 && x < 40 && y >= 10 && y < 25) expected = blue;
      if (x >= 10 && x < 20 && y >= 10 && y < 30) expected = INK;
      if (y >= 40) expected = green;
      ASSERT_EQ(frame.GetPixel(x, y), expected) << Where(x, y);
    }
  }
}

// The clips share no pixel. That empty intersection has to block everything and must not be taken
// for no clip at all, which would let the whole-frame rect through.
TEST_F(OffscreenTest, DisjointNestedClipsDrawNothing) {
  list_.PushClip({0, 0, 10, 10});
  list_.PushClip({20, 20, 10, 10});
  AddShape(ShapeKind::Rect, DrawCommand::Quad({0, 0, WIDTH, HEIGHT}));
  list_.PopClip();
  list_.PopClip();
  Image frame = Frame();
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) ASSERT_EQ(frame.GetPixel(x, y), PAPER) << Where(x, y);
  }
}

TEST_F(OffscreenTest, BadCommandsDrawNothingAndDoNotCrash) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A pop with nothing pushed must leave the commands after it unharmed.
  list_.PopClip();  // unbalanced
  AddShape(ShapeKind::Ellipse, DrawCommand::Quad({nan, 0, 10, 10}));
  AddShape(ShapeKind::Star, DrawCommand::Quad({0, 0, inf, 10}));
  // Finite but far out of range: it runs from -1e30 to 1e30 on both axes and so spans the whole
  // frame. If it were drawn, ink would show everywhere.
  AddShape(ShapeKind::RoundedRect, DrawCommand::Quad({-1e30f, -1e30f, 2e30f, 2e30f}), 0.2f);
  // No width, so there is no area to fill, and not even a one-pixel line may appear.
  AddShape(ShapeKind::Rect, DrawCommand::Quad({5, 5, 0, 30}));
  AddShape(ShapeKind::Rect, DrawCommand::Quad({-1e30f, -1e30f, 2e30f, 2e30f}));
  // The quad is good but the command has no texture; the next texture command has one whose image
  // is empty.
  list_.Add(DrawCommand::Kind::Texture).corners = DrawCommand::Quad({0, 0, 10, 10});
  list_.PushClip({nan, 0, inf, 5});
  list_.Add(DrawCommand::Kind::Texture).texture = std::make_shared<Texture>(Image());
  DrawCommand& badUv = list_.Add(DrawCommand::Kind::Texture);
  badUv.texture = std::make_shared<Texture>(Image(2, 2, INK));
  badUv.corners = DrawCommand::Quad({0, 0, 10, 10});
  // Only the uv is unusable here; the quad and the texture are valid.
  badUv.uv = {nan, 1e30f, 1, 1};
  Image frame = Frame();
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) ASSERT_EQ(frame.GetPixel(x, y), PAPER) << Where(x, y);
  }
}

TEST_F(OffscreenTest, TranslucentShapesCoverWhatOpaqueOnesDoInOneEvenBlend) {
  struct Case {
    const char* name;
    ShapeKind shape;
    float radius;
    float tilt;  // degrees
  };
  for (const Case& c :
       {Case{"rounded", ShapeKind::RoundedRect, 0.25f, 0},
        Case{"rounded, tilted", ShapeKind::RoundedRect, 0.1f, 7},
        Case{"star", ShapeKind::Star, 0, 0}, Case{"ellipse", ShapeKind::Ellipse, 0, 3},
        Case{"rect, tilted", ShapeKind::Rect, 0, 20}}) {
    std::array<Vec2, 4> corners;
    const Vec2 local[4] = {{-18, -16}, {-18, 16}, {18, 16}, {18, -16}};
    const float a = c.tilt * std::numbers::pi_v<float> / 180;
    for (int i = 0; i < 4; ++i) {
      // The centre lies at fractions of a pixel, so edges cut through pixels and show any
      // difference in how the two ways of drawing decide what is covered.
      corners[i] = {32.3f + local[i].x * std::cos(a) - local[i].y * std::sin(a),
                    24.6f + local[i].x * std::sin(a) + local[i].y * std::cos(a)};
    }
    renderer_->Clear(Color{1, 1, 1, 1});
    AddShape(c.shape, corners, c.radius);
    // The opaque drawing serves as the mask: the translucent one must cover exactly the same
    // pixels.
    Image opaque = Frame();
    renderer_->Clear(Color{1, 1, 1, 1});
    AddShape(c.shape, corners, c.radius).color = INK_COLOR.WithAlpha(0.4f);
    Image translucent = Frame();
    // The centre is inside every one of these shapes, so its colour is what a single blend over
    // paper gives. A pixel blended twice would be darker.
    Pixel blend = translucent.GetPixel(32, 24);
    // If nothing were drawn, the reference itself would be paper and the comparison would lose its
    // meaning.
    ASSERT_NE(blend, PAPER) << c.name;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        bool covered = opaque.GetPixel(x, y) == INK;
        // No pixel blended twice where two of the shape's triangles meet.
        ASSERT_EQ(translucent.GetPixel(x, y), covered ? blend : PAPER)
            << c.name << " " << Where(x, y);
      }
    }
  }
}

TEST_F(OffscreenTest, TranslucentInkBlendsOverThePage) {
  AddShape(ShapeKind::Rect, DrawCommand::Quad({0, 0, 8, 8})).color = Color{0, 0, 0, 0.5f};
  Pixel p = Frame().GetPixel(4, 4);
  // Half-transparent black over white gives 127.5; the slack allows for rounding in the blend. The
  // page stays opaque.
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_EQ(p.r, p.b);
  EXPECT_EQ(p.a, 255);
}

// A 4 × 3 image whose every pixel differs, so a flip or a shift shows.
Image Numbered() {
  Image image(4, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The largest values are 40 × 3 = 120 and 80 × 2 = 160, so both fit a byte. Red tells the
      // column and green the row.
      image.SetPixel(
          x, y, {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(80 * y), 100, 255});
    }
  }
  return image;
}

TEST_F(OffscreenTest, TextureDrawsUprightAndIsUploadedAgainAfterApply) {
  auto texture = std::make_shared<Texture>(Numbered());
  auto draw = [&] {
    DrawCommand& c = list_.Add(DrawCommand::Kind::Texture);
    // The quad has the image's own 4 × 3 size, so each image pixel lands on exactly one output
    // pixel.
    c.corners = DrawCommand::Quad({8, 6, 4, 3});
    c.texture = texture;
    return Frame();
  };
  Image frame = draw();
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(frame.GetPixel(8 + x, 6 + y), texture->GetImage().GetPixel(x, y)) << Where(x, y);
    }
  }
  // One pixel left of the quad and one above it: the texture does not spill over its edges.
  EXPECT_EQ(frame.GetPixel(7, 6), PAPER);
  EXPECT_EQ(frame.GetPixel(8, 9), PAPER);

  texture->EditImage().SetPixel(0, 0, {255, 0, 0, 255});
  // The renderer already holds an uploaded copy from the first draw; this is the step after which
  // it must take the edited pixels.
  texture->Apply();
  EXPECT_EQ(draw().GetPixel(8, 6), (Pixel{255, 0, 0, 255}));
  // The second upload took the place of the first and did not add an entry.
  EXPECT_EQ(renderer_->CachedTextures(), 1u);

  // A new size must replace the uploaded texture, not write past it.
  texture->EditImage() = Image(2, 2, {0, 0, 255, 255});
  texture->Apply();
  // The quad's top-right pixel: the 2 × 2 image is stretched over all of the 4 × 3 quad.
  EXPECT_EQ(draw().GetPixel(11, 8), (Pixel{0, 0, 255, 255}));
}

TEST_F(OffscreenTest, TextureUvTintAndScale) {
  auto texture = std::make_shared<Texture>(Numbered());
  // Nearest keeps neighbouring image pixels from mixing, so exact colours can be expected from an
  // enlarged picture.
  texture->SetFilter(TextureFilter::Nearest);
  DrawCommand& c = list_.Add(DrawCommand::Kind::Texture);
  c.texture = texture;
  c.corners = DrawCommand::Quad({0, 0, 8, 6});  // right half, top two rows, doubled
  // Half of 4 columns from the middle gives columns 2 and 3, and two thirds of 3 rows gives rows 1
  // and 2. These four image pixels fill 8 × 6, so each becomes a block of 4 × 3.
  c.uv = {0.5f, 1.0f / 3, 0.5f, 2.0f / 3};
  c.color = Color{1, 0.5f, 1, 1};
  Image frame = Frame();
  auto tinted = [&](int x, int y) {
    Pixel p = texture->GetImage().GetPixel(x, y);
    // The tint multiplies each channel: green 80 becomes 40 and 160 becomes 80, while the other
    // channels keep their values. The checks on green allow 1 for rounding.
    return Pixel{p.r, static_cast<std::uint8_t>(p.g / 2), p.b, p.a};
  };
  EXPECT_NEAR(frame.GetPixel(0, 0).g, tinted(2, 1).g, 1);
  EXPECT_EQ(frame.GetPixel(0, 0).r, tinted(2, 1).r);
  EXPECT_EQ(frame.GetPixel(7, 5).r, tinted(3, 2).r);
  EXPECT_NEAR(frame.GetPixel(7, 5).g, tinted(3, 2).g, 1);
}

TEST_F(OffscreenTest, TexturesThatAreGoneLeaveTheCache) {
  auto kept = std::make_shared<Texture>(Numbered());
  auto dropped = std::make_shared<Texture>(Numbered());
  // Goes over addresses, not copies: a copied pointer would be one more owner of the texture.
  for (auto* t : {&kept, &dropped}) {
    DrawCommand& c = list_.Add(DrawCommand::Kind::Texture);
    c.texture = *t;
    c.corners = DrawCommand::Quad({0, 0, 4, 3});
  }
  // Drawing fills the cache, and clearing the list afterwards gives up the commands' hold on both
  // textures.
  Frame();
  EXPECT_EQ(renderer_->CachedTextures(), 2u);
  // The test's pointer was the last one outside the renderer, so the cache must not keep the entry
  // alive.
  dropped.reset();
  // The list is empty, yet drawing it is enough for the dead entry to be dropped.
  Frame();
  EXPECT_EQ(renderer_->CachedTextures(), 1u);
}

TEST_F(OffscreenTest, AMeshBlendsItsCornersColoursAndSamplesItsTexture) {
  // A triangle fading from ink on the left to nothing on the right.
  DrawCommand& fade = list_.Add(DrawCommand::Kind::Mesh);
  fade.color = Color{1, 1, 1, 1};
  fade.mesh = {
      {{0, 0}, INK_COLOR, {}}, {{0, 40}, INK_COLOR, {}}, {{40, 20}, INK_COLOR.WithAlpha(0), {}}};
  // A texture of four coloured quarters laid upside down over a square: its top at the square's
  // bottom.
  Image quarters(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool right = x >= 8, top = y >= 8;
      // Rows count from the bottom, so the image has blue and black on top, red and green below.
      quarters.SetPixel(x, y,
                        top ? (right ? Pixel{0, 0, 0, 255} : Pixel{0, 0, 255, 255})
                            : (right ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255}));
    }
  }
  auto texture = std::make_shared<Texture>(quarters);
  texture->SetFilter(TextureFilter::Nearest);
  DrawCommand& flipped = list_.Add(DrawCommand::Kind::Mesh);
  flipped.texture = texture;
  flipped.color = Color{1, 1, 1, 1};
  // The lower corners take v = 1, the image's top, and the upper ones v = 0, its bottom; that
  // turns the picture over.
  const MeshVertex bl{{44, 0}, {1, 1, 1, 1}, {0, 1}}, tl{{44, 20}, {1, 1, 1, 1}, {0, 0}},
      tr{{64, 20}, {1, 1, 1, 1}, {1, 0}}, br{{64, 0}, {1, 1, 1, 1}, {1, 1}};
  // Two triangles that share the diagonal from bottom left to top right; a mesh lists three
  // vertices for each triangle, with shared ones repeated.
  flipped.mesh = {bl, tl, tr, bl, tr, br};
  Image frame = Frame();

  // Three points along the triangle's axis. Green is compared because ink and paper lie far apart
  // there, 30 and 255: about 44 is expected at the left, 142 in the middle and 241 at the right.
  Pixel left = frame.GetPixel(2, 20), middle = frame.GetPixel(20, 20),
        right = frame.GetPixel(37, 20);
  EXPECT_NEAR(left.g, INK.g, 20);
  EXPECT_GT(middle.g, left.g + 40) << "half way the ink is half gone";
  EXPECT_LT(middle.g, right.g - 40);
  EXPECT_NEAR(right.g, PAPER.g, 20);
  EXPECT_EQ(frame.GetPixel(2, 45), PAPER) << "nothing outside the triangle";
  // The image's top-left quarter, blue, now shows at the square's bottom left; the next three
  // checks go through the other quarters.
  EXPECT_EQ(frame.GetPixel(49, 5), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(frame.GetPixel(59, 5), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(frame.GetPixel(49, 15), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(frame.GetPixel(59, 15), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(frame.GetPixel(54, 30), PAPER);

  // Broken meshes draw nothing: a vertex out of reach of any number, an unfinished triangle.
  renderer_->Clear(Color{1, 1, 1, 1});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  list_.Add(DrawCommand::Kind::Mesh).mesh = {
      {{0, 0}, INK_COLOR, {}}, {{nan, 40}, INK_COLOR, {}}, {{40, 20}, INK_COLOR, {}}};
  // Two vertices only, one short of a triangle.
  list_.Add(DrawCommand::Kind::Mesh).mesh = {{{0, 0}, INK_COLOR, {}}, {{0, 40}, INK_COLOR, {}}};
  Image broken = Frame();
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) ASSERT_EQ(broken.GetPixel(x, y), PAPER) << Where(x, y);
  }
}

TEST_F(OffscreenTest, AMovedMeshVertexRedrawsWhereTheMeshWasAndIs) {
  auto frame = [&](float tip) {
    DrawCommand& c = list_.Add(DrawCommand::Kind::Mesh);
    c.color = Color{1, 1, 1, 1};
    c.mesh = {{{4, 4}, INK_COLOR, {}}, {{4, 14}, INK_COLOR, {}}, {{tip, 9}, INK_COLOR, {}}};
    // DrawFrame compares the list with the one from the frame before, which is what LastChange and
    // LastRegions report on.
    renderer_->DrawFrame(Color{1, 1, 1, 1}, {&list_});
    list_.Clear();
    return renderer_->ReadPixels(0, 0, WIDTH, HEIGHT);
  };
  frame(14);
  // The same commands again: the new list has equal contents, so no change may be reported.
  frame(14);
  EXPECT_EQ(renderer_->LastChange(), FrameDiff::Change::None);
  Image moved = frame(40);
  ASSERT_EQ(renderer_->LastChange(), FrameDiff::Change::Region);
  ASSERT_EQ(renderer_->LastRegions().size(), 1u);
  // The region must span the mesh from its left edge at 4 to the new tip at 40, which also takes
  // in the old tip at 14.
  Rect region = renderer_->LastRegions()[0];
  EXPECT_LE(region.x, 4);
  EXPECT_GE(region.xMax(), 40);
  EXPECT_EQ(moved.GetPixel(30, 9), INK);
  frame(14);
  // With the tip back at 14 the new mesh does not reach x = 30, so this pixel turns to paper only
  // if the old mesh's area is redrawn too.
  EXPECT_EQ(renderer_->ReadPixels(30, 9, 1, 1).GetPixel(0, 0), PAPER) << "the old tip is gone";
}

TEST(WindowRenderer, DrawsIntoTheWindowWithTheOriginBottomLeft) {
  // SDL's dummy video driver needs no display, so the test also runs on a machine without a
  // screen.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 40, 30, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    // The inner block ends the renderer's life before SDL_DestroyWindow: it draws into that window
    // and must not outlive it.
    auto renderer = MakeWindowRenderer(window, false);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->OutputSize(), (Vec2{40, 30}));
    renderer->Clear(Color{1, 1, 1, 1});
    DrawList list;
    DrawCommand& c = list.Add(DrawCommand::Kind::Shape);
    c.corners = DrawCommand::Quad({0, 0, 5, 3});
    c.color = INK_COLOR;
    renderer->Draw(list);
    Image frame = renderer->ReadPixels(0, 0, 40, 30);
    // The last pixel inside the 5 × 3 quad; the next two are just past its right and top edges.
    EXPECT_EQ(frame.GetPixel(4, 2), INK);
    EXPECT_EQ(frame.GetPixel(5, 2), PAPER);
    EXPECT_EQ(frame.GetPixel(4, 3), PAPER);
    // The window's top left. With y counted from the top, the quad would have landed here.
    EXPECT_EQ(frame.GetPixel(0, 29), PAPER);
    // Comes after the reading, because SDL does not promise to keep the back buffer's contents
    // once it is presented.
    renderer->Present();
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WindowRenderer, WithoutAGpuItDrawsInSoftwareAndShowsTheFrameWithoutOpenGl) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Another test in the same process may have set these, and SDL takes them over its own choice of
  // driver.
  unsetenv("SDL_RENDER_DRIVER");
  unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 40, 30, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    auto renderer = MakeWindowRenderer(window, true);
    ASSERT_NE(renderer, nullptr);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(renderer->Native(), &info), 0);
    EXPECT_STREQ(info.name, "software");
    const char* acceleration = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    ASSERT_NE(acceleration, nullptr);
    // SDL can show a software frame through an accelerated texture; "0" turns that off, so no
    // OpenGL is used for it.
    EXPECT_STREQ(acceleration, "0");
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL keeps hints for the whole process, so this one would otherwise reach the tests that run
  // later.
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

TEST(RendererChoice, AGpuIsADrmCardOrRenderNode) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("dri-" + std::to_string(::getpid()));
  struct Case {
    std::vector<std::string> entries;
    bool gpu;
  };
  for (const Case& c : {Case{{}, false}, Case{{"by-path"}, false}, Case{{"card0"}, true},
                        Case{{"by-path", "renderD128"}, true}}) {
    // Removes the entries of the case before, so an earlier card0 cannot make a later folder look
    // like it has a GPU.
    fs::remove_all(root);
    fs::create_directories(root);
    // Plain files stand in for the device nodes, so the answer has to come from the names alone.
    for (const std::string& entry : c.entries) std::ofstream(root / entry).put('\n');
    EXPECT_EQ(HasGpuDevice(root), c.gpu) << ::testing::PrintToString(c.entries);
  }
  fs::remove_all(root);
  // A missing folder counts as no GPU and must not throw.
  EXPECT_FALSE(HasGpuDevice(root)) << "no folder at all";
}

TEST(RendererChoice, MesasCpuRasterizersAreSoftware) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // The AMD name contains LLVM as well, yet it is hardware, so that word alone cannot decide. An
  // empty name does not count as software either.
  for (const Case& c :
       {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
        Case{"Software Rasterizer", true}, Case{"Mesa X11 swrast", true},
        Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        Case{"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false}, Case{"", false}}) {
    EXPECT_EQ(IsSoftwareGl(c.renderer), c.software) << c.renderer;
  }
}

}  // namespace
}  // namespace engine::testing
