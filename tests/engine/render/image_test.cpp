/*
 * Checks the plain data behind drawing, with no renderer: pixel access and sampling in an image, a
 * sprite's defaults, and the draw list's reuse of its command slots. Image rows run from the
 * bottom, and bad coordinates or sizes give transparent pixels or an empty image, not an error.
 */
#include "engine/render/image.h"

#include <gtest/gtest.h>

#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

using Pixel = Image::Pixel;

TEST(Image, PixelsOutsideReadTransparentAndIgnoreWrites) {
  Image image(3, 2, {1, 2, 3, 4});
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT32_MIN, 0}};
  for (auto [x, y] : outside) {
    image.SetPixel(x, y, {9, 9, 9, 9});
    EXPECT_EQ(image.GetPixel(x, y), Pixel{}) << x << "," << y;
  }
  // Looks at the red byte of each pixel: the fill left 1 there, and a stray write would leave 9.
  for (std::size_t i = 0; i < image.Bytes().size(); i += 4) {
    EXPECT_EQ(image.Bytes()[i], 1) << "a write outside landed at byte " << i;
  }
  image.SetPixel(2, 1, {5, 6, 7, 8});
  EXPECT_EQ(image.GetPixel(2, 1), (Pixel{5, 6, 7, 8}));
  EXPECT_EQ(image.Bytes()[(1 * 3 + 2) * 4], 5);  // rows from the bottom, 4 bytes a pixel
}

TEST(Image, SizesThatMakeNoPictureGiveAnEmptyImage) {
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {-3, -3}, {Image::MAX_SIDE + 1, 1}}) {
    Image image(w, h);
    EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(image.Bytes().empty());
  }
}

TEST(Image, ColoursRoundToBytesAndClamp) {
  Image image(1, 1);
  image.SetColor(0, 0, {0.5f, 2.0f, -1.0f, 1.0f});
  // 0.5 × 255 is 127.5, which rounds up to 128; 2.0 and -1.0 are clamped to 255 and 0.
  EXPECT_EQ(image.GetPixel(0, 0), (Pixel{128, 255, 0, 255}));
  EXPECT_FLOAT_EQ(image.GetColor(0, 0).g, 1.0f);
}

TEST(Image, SampleIsBilinearBetweenPixelCentresAndClampsAtEdges) {
  Image image(2, 1);
  image.SetPixel(0, 0, {0, 0, 0, 255});
  image.SetPixel(1, 0, {255, 255, 255, 255});
  EXPECT_NEAR(image.Sample(0.5f, 0.5f).r, 0.5f, 1e-4);
  // 0.375 of 2 pixels is 0.75, a quarter of the way from the first centre at 0.5 to the second at
  // 1.5.
  EXPECT_NEAR(image.Sample(0.375f, 0.5f).r, 0.25f, 1e-4);
  EXPECT_EQ(image.Sample(0.0f, 0.5f).r, 0.0f);
  EXPECT_EQ(image.Sample(-5.0f, 9.0f).r, 0.0f);
  EXPECT_EQ(image.Sample(1.0f, 0.0f).r, 1.0f);
  EXPECT_EQ(Image().Sample(0.5f, 0.5f).a, 0.0f);
}

TEST(Sprite, WholeCoversTheTextureWithACentredPivot) {
  auto texture = std::make_shared<Texture>(Image(30, 20));
  auto sprite = Sprite::Whole(texture);
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 30, 20}));
  EXPECT_EQ(sprite->pivot, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(sprite->pixelsPerUnit, 100);
  EXPECT_EQ(sprite->texture, texture);
}

TEST(DrawList, AReusedSlotStartsFreshAndClearLetsGoOfTextures) {
  DrawList list;
  auto texture = std::make_shared<Texture>(Image(1, 1));
  DrawCommand& first = list.Add(DrawCommand::Kind::Text);
  first.text = "left over";
  first.align = TextAlign::UpperLeft;
  first.texture = texture;
  list.Clear();
  // Only the test's own pointer is left, although the cleared slot still exists for reuse.
  EXPECT_EQ(texture.use_count(), 1);
  DrawCommand& again = list.Add(DrawCommand::Kind::Shape);
  EXPECT_EQ(&again, &first);  // the storage is reused
  EXPECT_TRUE(again.text.empty());
  EXPECT_EQ(again.align, TextAlign::MiddleCenter);
  EXPECT_EQ(again.kind, DrawCommand::Kind::Shape);
  list.PushClip({1, 2, 3, 4});
  list.PopClip();
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_EQ(list[1].clip, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(list[2].kind, DrawCommand::Kind::PopClip);
}

}  // namespace
}  // namespace engine
