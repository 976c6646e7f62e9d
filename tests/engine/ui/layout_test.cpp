/*
 * Checks how rect layouts, canvases and cameras turn local rectangles into world and screen
 * points. The parameterised cases call LayoutChild directly on a fixed parent frame, with no
 * runtime or scene, and compare four corners. The other tests build objects through the UI
 * fixture, whose canvas is centred at pixel (270, 480), then follow a point through parent
 * rotation, canvas scaling and camera projection. Corners come in the order bottom-left, top-left,
 * top-right, bottom-right of the local rect, so a rotated rect keeps its order, not its place on
 * the page.
 */
#include <array>

#include <gtest/gtest.h>

#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using test::Near;

constexpr float EPS = 1e-3f;

// Uses EXPECT rather than ASSERT, so one run reports each wrong corner by its index.
void ExpectCorners(const std::array<Vec2, 4>& actual, const std::array<Vec2, 4>& expected) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(actual[i], expected[i], EPS)) << "corner " << i;
  }
}

// A 200 × 100 parent whose local rect runs from (-100, -50) to (100, 50).
const LayoutFrame PARENT{{-100, -50, 200, 100}, Transform2D::Translate({1000, 2000})};

struct LayoutCase {
  const char* name;
  RectLayout layout;
  std::array<Vec2, 4> corners;  // world, bottom-left, top-left, top-right, bottom-right
};

class LayoutChildTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutChildTest, PlacesCorners) {
  const LayoutCase& c = GetParam();
  // The frame holds a local rect and a transform; only the two together give world corners, so a
  // pivot error in one shows up here as a shift.
  LayoutFrame frame = LayoutChild(PARENT, c.layout);
  ExpectCorners(frame.localToWorld.Corners(frame.rect), c.corners);
}

// Starts from a default RectLayout, so a case lists only what differs from it. The parameter is a
// plain function pointer, which accepts a lambda only if it captures nothing.
RectLayout With(void (*edit)(RectLayout&)) {
  RectLayout layout;
  edit(layout);
  return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutChildTest,
    testing::Values(LayoutCase{"CentredPoint",
                               With([](RectLayout& l) {
                                 // With anchors, pivot and position left at their defaults the
                                 // rect is centred on the parent: 1000 ± 10 by 2000 ± 5.
                                 l.sizeDelta = {20, 10};
                               }),
                               {{{990, 1995}, {990, 2005}, {1010, 2005}, {1010, 1995}}}},
                    LayoutCase{"Stretched with an inset",
                               With([](RectLayout& l) {
                                 // With the anchors apart, sizeDelta is added to the anchored
                                 // span: 200 - 20 = 180 wide and 100 - 10 = 90 high, still centred
                                 // on (1000, 2000).
                                 l.anchorMin = {0, 0};
                                 l.anchorMax = {1, 1};
                                 l.sizeDelta = {-20, -10};
                               }),
                               {{{910, 1955}, {910, 2045}, {1090, 2045}, {1090, 1955}}}},
                    LayoutCase{"TopLeftAnchorAndPivot",
                               With([](RectLayout& l) {
                                 // The anchor is the parent's top-left, world (900, 2050). Adding
                                 // (5, -5) puts the rect's own top-left at (905, 2045), and the 40
                                 // × 20 size extends right and down from there.
                                 l.anchorMin = l.anchorMax = {0, 1};
                                 l.pivot = {0, 1};
                                 l.anchoredPosition = {5, -5};
                                 l.sizeDelta = {40, 20};
                               }),
                               {{{905, 2025}, {905, 2045}, {945, 2045}, {945, 2025}}}},
                    LayoutCase{"HorizontalStretchBottomStrip",
                               With([](RectLayout& l) {
                                 // The anchors span the parent's bottom edge, so the width is 200
                                 // + 0 while the height is 0 + 30. The pivot on the rect's lower
                                 // edge makes it grow upward from y = 1950.
                                 l.anchorMin = {0, 0};
                                 l.anchorMax = {1, 0};
                                 l.pivot = {0.5f, 0};
                                 l.sizeDelta = {0, 30};
                               }),
                               {{{900, 1950}, {900, 1980}, {1100, 1980}, {1100, 1950}}}},
                    LayoutCase{"RotatedQuarterTurnAboutCentre",
                               With([](RectLayout& l) {
                                 // A positive angle turns counter-clockwise, taking (x, y) to (-y,
                                 // x).
                                 l.sizeDelta = {40, 20};
                                 l.rotation = 90;
                               }),
                               // The local bottom-left (-20, -10) turns to (10, -20).
                               {{{1010, 1980}, {990, 1980}, {990, 2020}, {1010, 2020}}}},
                    LayoutCase{"RotatedAboutCornerPivot",
                               With([](RectLayout& l) {
                                 // The pivot stays at (1000, 2000) as the fixed point, so the
                                 // first corner does not move. The local top-right (40, 20) turns
                                 // to (-20, 40), giving (980, 2040).
                                 l.pivot = {0, 0};
                                 l.sizeDelta = {40, 20};
                                 l.rotation = 90;
                               }),
                               {{{1000, 2000}, {980, 2000}, {980, 2040}, {1000, 2040}}}},
                    LayoutCase{"ScaledAboutPivot",
                               With([](RectLayout& l) {
                                 // Scaling makes the rect 80 × 10 around its pivot. The position
                                 // offset is not scaled by the rect's own scale, so the centre is
                                 // at 1010, not 1020.
                                 l.sizeDelta = {40, 20};
                                 l.localScale = {2, 0.5f};
                                 l.anchoredPosition = {10, 0};
                               }),
                               {{{970, 1995}, {970, 2005}, {1050, 2005}, {1050, 1995}}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
      // GoogleTest allows no spaces in parameter names, so they are dropped: "Stretched with an
      // inset" becomes "Stretchedwithaninset". Names must still differ after that.
      std::string name;
      for (const char* p = info.param.name; *p != 0; ++p) {
        // The cast matters because std::isalnum is undefined for a negative char value.
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

using LayoutTest = test::UiTest;

TEST_F(LayoutTest, NestedRectsComposeParentRotation) {
  // The parent's centre is pixel (370, 480). Turned, the child's centre is (370, 530), and its
  // local bottom-left (-10, -5) becomes (5, -10), hence the first corner (375, 520).
  GameObject& parent = Rect("Parent", {100, 0}, {200, 200});
  parent.GetComponent<RectTransform>()->layout.rotation = 90;
  GameObject& child = Rect("Child", {50, 0}, {20, 10}, &parent);
  // The child's centre is 50 to the parent's right, which the quarter turn points up.
  auto corners = child.GetComponent<RectTransform>()->GetWorldCorners();
  ExpectCorners(corners, {{{375, 520}, {365, 520}, {365, 540}, {375, 540}}});
  // A change shows at once.
  parent.GetComponent<RectTransform>()->layout.rotation = 0;
  // The layout field was written directly, with no setter and no frame run, so the corners must
  // not come from a stale result. Unturned, the child's centre is (420, 480).
  EXPECT_TRUE(Near(child.GetComponent<RectTransform>()->GetWorldCorners()[0], Vec2{410, 475}, EPS));
}

TEST_F(LayoutTest, ReferenceResolutionScalesToFit) {
  canvas->referenceResolution = {540, 960};
  struct Case {
    int width, height;
    float scale;
  };
  // The factor is the smaller of the two ratios. For 1920 × 1080 these are 1920 / 540 = 3.56 and
  // 1080 / 960 = 1.125; for 540 × 480 they are 1 and 0.5.
  for (Case c :
       {Case{540, 960, 1}, Case{1080, 1920, 2}, Case{1920, 1080, 1.125f}, Case{540, 480, 0.5f}}) {
    Screen::SetSize(c.width, c.height);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale) << c.width << "x" << c.height;
    // The type needs its namespace here because the fixture's Rect method hides the plain name.
    engine::Rect rect = canvas->gameObject().GetComponent<RectTransform>()->rect();
    // The canvas covers the screen; the reference rectangle fits inside it.
    EXPECT_FLOAT_EQ(rect.width * c.scale, static_cast<float>(c.width));
    EXPECT_GE(rect.width + EPS, 540);
    EXPECT_GE(rect.height + EPS, 960);
  }
  Screen::SetSize(1080, 1920);
  // A 540 × 960 page centred in the canvas fills a 1080 × 1920 screen exactly.
  GameObject& page = Rect("Page", {0, 0}, {540, 960});
  ExpectCorners(page.GetComponent<RectTransform>()->GetScreenCorners(),
                {{{0, 0}, {0, 1920}, {1080, 1920}, {1080, 0}}});
}

TEST_F(LayoutTest, CameraConvertsBothWays) {
  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.SetTag("MainCamera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  // This is half the view's height: 5.12 units over 960 pixels make 187.5 pixels a unit.
  camera.orthographicSize = 2.56f;
  camera.position = {1, -1};
  EXPECT_EQ(Camera::Main(), &camera);
  EXPECT_FLOAT_EQ(camera.Aspect(), 540.0f / 960.0f);
  EXPECT_EQ(camera.PixelRect(), (engine::Rect{0, 0, 540, 960}));

  // The view's centre is the camera's position; its top edge is orthographicSize above.
  EXPECT_TRUE(Near(camera.WorldToScreenPoint({1, -1}), Vec2{270, 480}, EPS));
  EXPECT_TRUE(Near(camera.WorldToScreenPoint({1, 1.56f}), Vec2{270, 960}, EPS));
  Vec2 world = camera.ScreenToWorldPoint({100, 700});
  EXPECT_TRUE(Near(camera.WorldToScreenPoint(world), Vec2{100, 700}, EPS));

  // The viewport is given in fractions of the screen. The right half starts at 270 and is 270
  // wide, so its centre, where the camera's position lands, moves to x = 405.
  camera.viewport = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(camera.PixelRect(), (engine::Rect{270, 0, 270, 960}));
  EXPECT_TRUE(Near(camera.WorldToScreenPoint({1, -1}), Vec2{405, 480}, EPS));
}

TEST_F(LayoutTest, CameraCanvasWorldCornersMapToTheSameScreenPixels) {
  GameObject& box = Rect("Box", {50, -100}, {80, 40});
  // Taken while the canvas is still an overlay, where world units are screen pixels; the switch to
  // a camera below must leave these pixels unchanged.
  auto overlay = box.GetComponent<RectTransform>()->GetScreenCorners();
  ExpectCorners(overlay, box.GetComponent<RectTransform>()->GetWorldCorners());

  Camera& camera = GameObject::Create("Camera").AddComponent<Camera>();
  camera.orthographicSize = 2.56f;
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camera.HandleAs<Camera>();
  auto world = box.GetComponent<RectTransform>()->GetWorldCorners();
  // World units now: the canvas's 960 pixels of height span 2 × 2.56 units.
  EXPECT_NEAR(world[1].y - world[0].y, 40 * 5.12f / 960, EPS);
  for (int i = 0; i < 4; ++i) {
    // The tolerance is in pixels here, looser than EPS because one world unit is 187.5 pixels and
    // magnifies rounding.
    EXPECT_TRUE(Near(WorldToScreenPoint(&camera, world[i]), overlay[i], 0.01f));
    // Without a camera the point comes back exactly as given, as an overlay canvas needs.
    EXPECT_EQ(WorldToScreenPoint(nullptr, overlay[i]), overlay[i]);
  }
  ExpectCorners(box.GetComponent<RectTransform>()->GetScreenCorners(), overlay);
}

}  // namespace
}  // namespace engine::ui
