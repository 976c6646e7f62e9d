/*
 * Draws text through the offscreen renderer and judges it by the box around its ink, since exact
 * glyph pixels depend on the font. The first tests cover placement, turning, overlong text and
 * colour. The later ones cover measuring, the order in which font sources are tried, and the two
 * bounds of the cache of rendered texts, by count and by bytes. They need at least one font that
 * opens, and the source order test names DejaVu files.
 */
#include "engine/backend/sdl/sdl_text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/engine/render/offscreen_fixture.h"

namespace engine::testing {
namespace {

// The box around every pixel that is not paper, or an empty rect.
Rect InkBox(const Image& frame) {
  // Starts inside out, so the first ink pixel sets all four sides; x1 stays -1 if there is none.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      if (frame.GetPixel(x, y) == PAPER) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  // Both ends are included, hence the + 1: ink in column 5 alone gives a width of 1.
  return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

class TextTest : public OffscreenTest {
 protected:
  Rect DrawText(const char* text, Rect quad, TextAlign align, FontFace face = FontFace::Plain) {
    // The box is taken over the whole frame, so ink left from an earlier text would widen it.
    renderer_->Clear(Color{1, 1, 1, 1});
    DrawCommand& c = list_.Add(DrawCommand::Kind::Text);
    c.text = text;
    c.corners = DrawCommand::Quad(quad);
    c.color = INK_COLOR;
    c.fontSize = 14;
    c.face = face;
    c.align = align;
    return InkBox(Frame());
  }
};

TEST_F(TextTest, InkStaysInsideTheQuadWhereTheAlignmentPutsIt) {
  const Rect quad{4, 4, 56, 40};
  for (FontFace face : {FontFace::Plain, FontFace::Display}) {
    Rect lowerLeft = DrawText("Ab1", quad, TextAlign::LowerLeft, face);
    Rect upperRight = DrawText("Ab1", quad, TextAlign::UpperRight, face);
    Rect middle = DrawText("Ab1", quad, TextAlign::MiddleCenter, face);
    for (Rect ink : {lowerLeft, upperRight, middle}) {
      // Makes sure that text was drawn before its place is judged.
      ASSERT_GT(ink.width, 3);
      EXPECT_GE(ink.x, quad.x);
      EXPECT_GE(ink.y, quad.y);
      EXPECT_LE(ink.xMax(), quad.xMax());
      EXPECT_LE(ink.yMax(), quad.yMax());
    }
    // A few pixels of slack, as glyphs need not touch the edge of their line box; more is allowed
    // vertically than sideways.
    EXPECT_LT(lowerLeft.x, quad.x + 4);
    EXPECT_LT(lowerLeft.y, quad.y + 8);
    EXPECT_GT(upperRight.xMax(), quad.xMax() - 4);
    EXPECT_GT(upperRight.yMax(), quad.yMax() - 8);
    EXPECT_NEAR(middle.center().x, quad.center().x, 3);
    EXPECT_NEAR(middle.center().y, quad.center().y, 4);
  }
}

TEST_F(TextTest, RotationFollowsTheQuad) {
  // A 44 × 20 quad turned a quarter turn counterclockwise about 32, 24: its bottom edge now
  // runs upward, so a line of text stands on end.
  DrawCommand& c = list_.Add(DrawCommand::Kind::Text);
  c.text = "WWWW";
  c.fontSize = 12;
  c.color = INK_COLOR;
  // Bottom-left, top-left, top-right, bottom-right of the text: its bottom edge runs from 42, 2 up
  // to 42, 46, and its height reaches left to x = 22.
  c.corners = {Vec2{42, 2}, Vec2{22, 2}, Vec2{22, 46}, Vec2{42, 46}};
  Rect ink = InkBox(Frame());
  EXPECT_GT(ink.height, 2 * ink.width);
  EXPECT_GE(ink.x, 22);
  EXPECT_LE(ink.xMax(), 42);
}

TEST_F(TextTest, ALabelFarTooLongForItsTurnedBoxIsShrunkAndCutIntoIt) {
  // A 40 × 12 box turned a little, as the main menu's labels are, given 160 characters: SDL's
  // software renderer crashed on the long quad it made.
  std::string baby;
  for (int i = 0; i < 40; ++i) baby += "Baby";
  DrawCommand& c = list_.Add(DrawCommand::Kind::Text);
  c.text = baby;
  c.fontSize = 20;
  c.color = INK_COLOR;
  c.corners = {Vec2{12, 30}, Vec2{14, 18}, Vec2{54, 22}, Vec2{52, 34}};
  Rect ink = InkBox(Frame());
  EXPECT_GT(ink.width, 20) << "the text's start is drawn";
  // The box spans x from 12 to 54; one pixel on each side is allowed for its slanted edges.
  EXPECT_GE(ink.x, 11);
  EXPECT_LE(ink.xMax(), 55);
}

TEST_F(OffscreenTest, AnImageReachingFarBeyondTheFrameIsRefused) {
  DrawCommand& far = list_.Add(DrawCommand::Kind::Texture);
  far.texture = std::make_shared<Texture>(Image(3200, 48, INK));
  far.color = Color{1, 1, 1, 1};
  // A band about 12 pixels thick that crosses the frame, with its ends some 1600 pixels outside.
  // Drawn, it would ink over 700 of the frame's pixels.
  far.corners = {Vec2{-1588, -210}, Vec2{-1586, -222}, Vec2{1654, 262}, Vec2{1652, 274}};
  // Added after the refused image, to show that the commands behind it are still drawn.
  AddShape(ShapeKind::Rect, {Vec2{4, 10}, Vec2{6, 20}, Vec2{16, 18}, Vec2{14, 8}});
  const Image frame = Frame();
  int ink = 0;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) ink += frame.GetPixel(x, y) == PAPER ? 0 : 1;
  }
  // The square's sides are about 10.2 long, so it covers some 104 pixels, well between the two
  // limits.
  EXPECT_GT(ink, 20) << "the small turned square is drawn";
  EXPECT_LT(ink, 400) << "the far one is not";
}

TEST_F(TextTest, InkTakesTheCommandColour) {
  Image frame;
  DrawCommand& c = list_.Add(DrawCommand::Kind::Text);
  c.text = "HHHH";
  c.corners = DrawCommand::Quad({0, 0, 64, 48});
  c.color = Color{0, 0, 1, 1};
  c.fontSize = 30;
  frame = Frame();
  bool solidBlue = false;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      Image::Pixel p = frame.GetPixel(x, y);
      // White has equal red and green and so has this blue, so each mix of the two keeps them
      // equal.
      ASSERT_EQ(p.r, p.g) << "ink must be a blend of white and blue";
      // At least one pixel must be fully covered and show the colour unmixed.
      solidBlue |= p == Image::Pixel{0, 0, 255, 255};
    }
  }
  EXPECT_TRUE(solidBlue);
}

TEST_F(TextTest, MeasureGrowsWithTextAndSize) {
  Vec2 one = renderer_->MeasureText("8", 16, FontFace::Display);
  Vec2 three = renderer_->MeasureText("888", 16, FontFace::Display);
  Vec2 big = renderer_->MeasureText("888", 32, FontFace::Display);
  Vec2 twoLines = renderer_->MeasureText("888\n8", 16, FontFace::Display);
  EXPECT_GT(one.x, 0);
  // Near three times, with slack for the rounding of glyph widths; the factors of 1.8 below stand
  // for two in the same way.
  EXPECT_GT(three.x, 2.5f * one.x);
  EXPECT_EQ(three.y, one.y);
  EXPECT_GT(big.x, 1.8f * three.x);
  // The width is that of the longest line, and the shorter second line adds only height.
  EXPECT_EQ(twoLines.x, three.x);
  EXPECT_GT(twoLines.y, 1.8f * three.y);
  EXPECT_EQ(renderer_->MeasureText("", 16, FontFace::Plain).x, 0);
}

TEST_F(TextTest, AFontFileThatWillNotOpenFallsBackToTheNextSource) {
  LogCapture log;
  renderer_->Text().SetFontPath(FontFace::Plain, "/nonexistent/font.ttf");
  EXPECT_GT(DrawText("Ab1", {4, 4, 56, 40}, TextAlign::MiddleCenter).width, 3);
  // The path reported is that of the font that opened, not the one asked for.
  EXPECT_NE(renderer_->Text().FontPath(FontFace::Plain), "/nonexistent/font.ttf");
  EXPECT_FALSE(renderer_->Text().FontPath(FontFace::Plain).empty());
}

TEST_F(TextTest, FontSourcesInOrderAndNoFontDrawsNothingAfterOneWarning) {
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  const char* saved = std::getenv("ENGINE_FONT_PLAIN");
  // Copied, because changing the environment may make the pointer from getenv invalid.
  const std::string previous = saved ? saved : "";
  SdlText& text = renderer_->Text();
  // Takes away the last source, so only the set path and the environment variable remain.
  text.UseSystemFonts(false);

  setenv("ENGINE_FONT_PLAIN", (dir + "DejaVuSans.ttf").c_str(), 1);
  text.SetFontPath(FontFace::Plain, dir + "DejaVuSansMono.ttf");
  // Both sources would open here, and the path set in code wins over the environment.
  EXPECT_EQ(text.FontPath(FontFace::Plain), dir + "DejaVuSansMono.ttf");
  text.SetFontPath(FontFace::Plain, "/nonexistent/font.ttf");
  EXPECT_EQ(text.FontPath(FontFace::Plain), dir + "DejaVuSans.ttf");

  unsetenv("ENGINE_FONT_PLAIN");
  // Sets the path again so that the face is looked up anew, now with no source that opens.
  text.SetFontPath(FontFace::Plain, "/nonexistent/font.ttf");
  LogCapture log;
  EXPECT_EQ(DrawText("Ab1", {4, 4, 56, 40}, TextAlign::MiddleCenter).width, 0);
  EXPECT_EQ(DrawText("Ab1", {4, 4, 56, 40}, TextAlign::MiddleCenter).width, 0);
  EXPECT_EQ(renderer_->MeasureText("Ab1", 14, FontFace::Plain), (Vec2{0, 0}));
  EXPECT_EQ(text.FontPath(FontFace::Plain), "");
  // Two drawings and a measurement all went without a font, but the warning is given once and not
  // every frame.
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_TRUE(log.Contains("No font opens for the plain face"));

  // If the variable was not set before, the unsetenv above has already restored that state.
  if (saved) setenv("ENGINE_FONT_PLAIN", previous.c_str(), 1);
}

TEST_F(TextTest, RenderedTextsAreCachedWithinTheBound) {
  SdlText& text = renderer_->Text();
  // Every number is a different text and so a new entry; 36 more than the bound forces old ones
  // out.
  const int count = static_cast<int>(SdlText::TEXT_CACHE_SIZE) + 36;
  for (int i = 0; i < count; ++i)
    text.Render(std::to_string(i), 12, FontFace::Plain, TextAlign::MiddleCenter);
  EXPECT_EQ(text.CachedTexts(), SdlText::TEXT_CACHE_SIZE);
  // The last one is still there: drawing it again makes no new entry.
  SdlText::Rendered again =
      text.Render(std::to_string(count - 1), 12, FontFace::Plain, TextAlign::MiddleCenter);
  EXPECT_NE(again.texture, nullptr);
  EXPECT_EQ(text.CachedTexts(), SdlText::TEXT_CACHE_SIZE);
}

// Large texts, few in number, are bounded by their pixels; the ones drawn lately stay.
TEST_F(TextTest, RenderedTextsAreBoundedByTheirPixels) {
  SdlText& text = renderer_->Text();
  SdlText::Rendered kept = text.Render("kept", 12, FontFace::Plain, TextAlign::MiddleCenter);
  std::size_t largest = 0;
  for (int i = 0; i < 40; ++i) {
    SdlText::Rendered big =
        text.Render("large " + std::to_string(i), 300, FontFace::Plain, TextAlign::MiddleCenter);
    ASSERT_NE(big.texture, nullptr);
    // Four bytes a pixel, as the cache counts them.
    largest = std::max(largest, static_cast<std::size_t>(big.width) * big.height * 4);
    EXPECT_LE(text.CachedTextBytes(), SdlText::TEXT_CACHE_BYTES);
    // Asking for it each round marks it as lately used, and the same texture shows it was not
    // rendered again.
    EXPECT_EQ(text.Render("kept", 12, FontFace::Plain, TextAlign::MiddleCenter).texture,
              kept.texture)
        << "a text drawn every frame is not dropped for new ones";
  }
  // Checks the test itself: if all 40 texts fitted within the bound, nothing would have had to be
  // dropped.
  EXPECT_GT(40 * largest, SdlText::TEXT_CACHE_BYTES) << "the texts outgrow the bound";

  text.SetFontPath(FontFace::Plain, "");
  EXPECT_EQ(text.CachedTexts(), 0u);
  EXPECT_EQ(text.CachedTextBytes(), 0u) << "forgetting the face forgets its pixels";
}

}  // namespace
}  // namespace engine::testing
