/*
 * Checks the list of draw commands that the UI system builds from the scene, without drawing
 * anything. Each test sets up canvases, images, text and masks through the fixture, builds the
 * list and reduces it to short words to compare order, then looks at single commands for corners,
 * clip, font size, colour and texture coordinates. Positions in the commands are screen pixels, so
 * canvas scaling is already applied to them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using test::Near;
using Kind = DrawCommand::Kind;

class UiRenderTest : public test::UiTest {
 protected:
  // Each command as a short word: the shape, text or clip it is.
  std::vector<std::string> Summary(const DrawList& list) {
    std::vector<std::string> out;
    for (const DrawCommand& c : list) {
      switch (c.kind) {
        case Kind::Shape:
          // A shape counts as a shadow by its alpha alone. This holds while the faces in these
          // tests are opaque; a translucent image would be listed as "shadow" too.
          out.push_back(c.color.a < 1 ? "shadow" : "shape");
          break;
        case Kind::Texture:
          out.push_back("texture");
          break;
        case Kind::Text:
          out.push_back("text:" + c.text);
          break;
        case Kind::PushClip:
          out.push_back("clip");
          break;
        case Kind::PopClip:
          out.push_back("unclip");
          break;
      }
    }
    return out;
  }
};

using Words = std::vector<std::string>;

TEST_F(UiRenderTest, DrawsCanvasesInOrderAndTreesDepthFirst) {
  GameObject& card = Box("Card", {0, 0}, {200, 100});
  Image& face = *card.GetComponent<Image>();
  face.shape = ImageShape::RoundedRect;
  face.shadowOffset = {4, -4};
  GameObject& label = Rect("Label", {0, 0}, {200, 100}, &card);
  label.AddComponent<Text>().SetText("one");
  // It has no graphic, so it must add nothing to the list.
  Rect("Empty", {0, 0}, {10, 10}, &card);
  GameObject& hidden = Box("Hidden", {0, 0}, {10, 10});
  hidden.SetActive(false);

  // Created without a parent, this is a second root with its own canvas.
  GameObject& overlayRoot = GameObject::Create("Overlay");
  overlayRoot.AddComponent<RectTransform>();
  Canvas& overlay = overlayRoot.AddComponent<Canvas>();
  GameObject& top = GameObject::Create("Top", overlayRoot.GetHandle());
  top.AddComponent<RectTransform>();
  top.AddComponent<Text>().SetText("two");

  // With equal sorting orders the canvas created first is drawn first. Within the card, the shadow
  // precedes the face and the face precedes its child's text.
  EXPECT_EQ(Summary(ui.BuildDrawList()), (Words{"shadow", "shape", "text:one", "text:two"}));
  // The lower order moves the whole canvas to the front of the list, which puts it beneath the
  // other. It also shifts the indices below: 0 is now "two", 1 the shadow and 2 the face.
  overlay.sortingOrder = -1;
  EXPECT_EQ(Summary(ui.BuildDrawList()), (Words{"text:two", "shadow", "shape", "text:one"}));

  // The shadow sits down and to the right of the face.
  const DrawList& list = ui.BuildDrawList();
  EXPECT_TRUE(Near(list[1].corners[0], list[2].corners[0] + Vec2{4, -4}, 1e-3f));
  EXPECT_EQ(list[2].shape, ShapeKind::RoundedRect);
}

TEST_F(UiRenderTest, ScalesToTheScreenAndClipsMaskedChildren) {
  canvas->referenceResolution = {270, 480};  // the 540 × 960 screen is twice the reference
  GameObject& window = Rect("Window", {0, 0}, {100, 50});
  window.AddComponent<RectMask2D>();
  Text& text = Rect("Text", {0, 0}, {100, 50}, &window).AddComponent<Text>();
  text.SetText("big");
  text.fontSize = 20;
  // A sibling of the window, not a child, so it must come after the clip is lifted.
  Box("After", {0, 0}, {10, 10});

  const DrawList& list = ui.BuildDrawList();
  EXPECT_EQ(Summary(list), (Words{"clip", "text:big", "unclip", "shape"}));
  // The 100 × 50 window becomes 200 × 100 pixels around (270, 480), so its lower left is (170,
  // 430).
  EXPECT_EQ(list[0].clip, (engine::Rect{170, 430, 200, 100}));
  EXPECT_FLOAT_EQ(list[1].fontSize, 40);
  EXPECT_TRUE(Near(list[1].corners[2], Vec2{370, 530}, 1e-3f));
}

TEST_F(UiRenderTest, SpritesAndRawImagesCarryTheirTextureAndTint) {
  // The namespace picks the pixel image; plain Image is the UI component here.
  auto texture = std::make_shared<Texture>(engine::Image(64, 32));
  auto sprite = std::make_shared<Sprite>(Sprite{texture, {16, 0, 32, 32}});
  Image& picture = *Box("Picture", {0, 0}, {200, 100}).GetComponent<Image>();
  picture.sprite = sprite;
  picture.preserveAspect = true;
  picture.color = Color::Hex(0xFF0000);
  RawImage& raw = Rect("Raw", {0, 0}, {10, 10}).AddComponent<RawImage>();
  raw.texture = texture;
  raw.uvRect = {0, 0, 0.5f, 1};

  const DrawList& list = ui.BuildDrawList();
  // Stops the test on a mismatch, since the lines below index both commands.
  ASSERT_EQ(Summary(list), (Words{"texture", "texture"}));
  // The sprite's rect is in pixels and is divided by the 64 × 32 texture: 16 / 64 = 0.25 and 32 /
  // 64 = 0.5.
  EXPECT_EQ(list[0].uv, (engine::Rect{0.25f, 0, 0.5f, 1}));
  EXPECT_EQ(list[0].color, Color::Hex(0xFF0000));
  // Square sprite in a 200 × 100 rect: 100 × 100, centred.
  EXPECT_TRUE(Near(list[0].corners[0], Vec2{220, 430}, 1e-3f));
  EXPECT_TRUE(Near(list[0].corners[2], Vec2{320, 530}, 1e-3f));
  // A raw image's rect is already in fractions and passes through as it is.
  EXPECT_EQ(list[1].uv, raw.uvRect);
}

}  // namespace
}  // namespace engine::ui
