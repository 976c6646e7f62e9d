// Screen captures on the software renderer: the tagged rectangle read back upright, whatever its
// rotation or place on the screen, and the page-turn book that shows the capture.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/ripple_effect_manager.h"
#include "core/rules/common.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "engine/platform/screen.h"
#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "transitions/my_scene_manager_api.h"
#include "transitions/page_curl_book.h"
#include "transitions/scene_load_hooks.h"
#include "transitions/screenshot_capture.h"
#include "transitions/screenshot_manager.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Rect;

constexpr Color RED{1, 0, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};
constexpr Color GREEN{0, 1, 0, 1};
constexpr Image::Pixel RED_PIXEL{255, 0, 0, 255};
constexpr Image::Pixel BLUE_PIXEL{0, 0, 255, 255};
constexpr Image::Pixel GREEN_PIXEL{0, 255, 0, 255};
constexpr Image::Pixel NONE{0, 0, 0, 0};

// A 540 × 960 screen drawn by the software renderer, an overlay canvas of one unit a pixel
// (origin at the screen's centre), the scene-load hook and a screenshot manager.
class CaptureTest : public testing::Test {
 protected:
  CaptureTest() : runtime(std::make_unique<engine::ManualClock>()) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    engine::Screen::SetSize(540, 960);
    renderer = engine::MakeOffscreenRenderer(540, 960);
    engine::Renderer* source = renderer.get();
    ScreenshotManager::SetPixelSource([source] { return source; });
    runtime.Scenes().RegisterScene("Next", [](engine::Scene) {});
    MySceneManagerAPI::Install();
    manager = &engine::GameObject::Create("ScreenshotManager").AddComponent<ScreenshotManager>();
    engine::GameObject& root = engine::GameObject::Create("Canvas");
    root.AddComponent<engine::ui::RectTransform>();
    root.AddComponent<engine::ui::Canvas>();
    canvasObject = root.GetHandle();
    runtime.Step();
  }
  ~CaptureTest() override { ScreenshotManager::SetPixelSource(nullptr); }

  // Paints the screen: white, then each rectangle (screen pixels) in its colour.
  void Paint(std::initializer_list<std::pair<Rect, Color>> parts) {
    renderer->Clear(Color{1, 1, 1, 1});
    engine::DrawList list;
    for (const auto& [at, color] : parts) {
      engine::DrawCommand& c = list.Add(engine::DrawCommand::Kind::Shape);
      c.corners = engine::DrawCommand::Quad(at);
      c.color = color;
    }
    renderer->Draw(list);
  }
  // The target: `size` at `center` (from the screen's centre), turned by `degrees`.
  void Target(engine::Vec2 center, engine::Vec2 size, float degrees = 0) {
    engine::GameObject& object = engine::GameObject::Create("Target", canvasObject);
    object.SetTag(ScreenshotManager::TARGET_TAG);
    auto& rect = object.AddComponent<engine::ui::RectTransform>();
    rect.SetAnchoredPosition(center).SetSizeDelta(size);
    rect.layout.rotation = degrees;
  }
  // A scene load through the hook, with the frame that captures.
  void LoadAndCapture() {
    runtime.Scenes().LoadScene("Next");
    runtime.Step();
  }
  const Image& Captured() const { return manager->capturedTexture->GetImage(); }
  // Loads, over a full red page, a scene whose book waits inactive, as a screen leaves it for
  // the capture; `onCanvas` puts it in a page-turn canvas above the screen, as the game does.
  PageCurlBook* LoadBookedScene(bool onCanvas) {
    runtime.Scenes().RegisterScene("Booked", [onCanvas](engine::Scene) {
      engine::Handle<engine::GameObject> parent;
      if (onCanvas) {
        engine::GameObject& holder = engine::GameObject::Create("PageTurn");
        holder.AddComponent<engine::ui::RectTransform>();
        holder.AddComponent<engine::ui::Canvas>().sortingOrder = 90;
        parent = holder.GetHandle();
      }
      engine::GameObject& book = engine::GameObject::Create("Book", parent);
      book.AddComponent<engine::ui::RectTransform>().SetSizeDelta({540, 960});
      book.AddComponent<PageCurlBook>();
      book.SetActive(false);
    });
    Target({0, 0}, {540, 960});
    Paint({{{0, 0, 540, 960}, RED}});
    runtime.Scenes().LoadScene("Booked");
    runtime.Step();
    return engine::FindObjectOfType<PageCurlBook>(true);
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  std::unique_ptr<engine::SdlRenderer> renderer;
  ScreenshotManager* manager = nullptr;
  engine::Handle<engine::GameObject> canvasObject;
};

TEST_F(CaptureTest, AnUprightTargetComesBackPixelForPixel) {
  Target({0, 0}, {40, 20});  // screen x 250..290, y 470..490
  Paint({{{250, 470, 20, 20}, RED}, {{270, 470, 20, 20}, BLUE}});
  LoadAndCapture();
  EXPECT_TRUE(
      log.Contains("[BeforeLoad] name='Next', index=-1, mode=Single, "
                   "mustCompleteNextFrame=True"));
  ASSERT_NE(manager->capturedTexture, nullptr);
  ASSERT_EQ(Captured().Width(), 40);
  ASSERT_EQ(Captured().Height(), 20);
  EXPECT_EQ(Captured().GetPixel(0, 0), RED_PIXEL);
  EXPECT_EQ(Captured().GetPixel(18, 18), RED_PIXEL);
  EXPECT_EQ(Captured().GetPixel(20, 0), BLUE_PIXEL);
  EXPECT_EQ(Captured().GetPixel(38, 18), BLUE_PIXEL);
  // The last column and row sample half a pixel past the last pixel centre read: outside.
  EXPECT_EQ(Captured().GetPixel(39, 5), NONE);
  EXPECT_EQ(Captured().GetPixel(5, 19), NONE);
  auto sprite = manager->GetScreenshotAsSprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 40, 20}));
  EXPECT_EQ(sprite->pixelsPerUnit, 100);
}

TEST_F(CaptureTest, ATargetTurnedAQuarterComesBackInItsOwnFrame) {
  // 40 × 20 turned 90° counter-clockwise covers x 260..280, y 460..500 on screen; its own
  // left-to-right runs bottom to top there.
  Target({0, 0}, {40, 20}, 90);
  Paint({{{260, 460, 20, 20}, GREEN}, {{260, 480, 20, 20}, BLUE}});
  LoadAndCapture();
  ASSERT_NE(manager->capturedTexture, nullptr);
  ASSERT_EQ(Captured().Width(), 40) << "the width and height of the rectangle, not of the box";
  ASSERT_EQ(Captured().Height(), 20);
  EXPECT_EQ(Captured().GetPixel(2, 10), GREEN_PIXEL);
  EXPECT_EQ(Captured().GetPixel(37, 10), BLUE_PIXEL);
}

TEST_F(CaptureTest, WhatLiesOffTheScreenIsTransparent) {
  Target({-270, 0}, {40, 20});  // screen x -20..20: half outside
  Paint({{{0, 470, 20, 20}, RED}});
  LoadAndCapture();
  ASSERT_NE(manager->capturedTexture, nullptr);
  ASSERT_EQ(Captured().Width(), 40);
  EXPECT_EQ(Captured().GetPixel(5, 10), NONE);
  EXPECT_EQ(Captured().GetPixel(30, 10), RED_PIXEL);
}

TEST_F(CaptureTest, AOnePixelTargetTakesNoCaptureAndKeepsTheLastOne) {
  Target({0, 0}, {40, 20});
  Paint({{{250, 470, 40, 20}, RED}});
  LoadAndCapture();
  ASSERT_NE(manager->capturedTexture, nullptr);
  auto kept = manager->capturedTexture;
  engine::Destroy(engine::FindWithTag(ScreenshotManager::TARGET_TAG));
  runtime.Step();
  Target({0.5f, 0}, {1, 20});  // screen x 270..271
  LoadAndCapture();
  EXPECT_EQ(manager->capturedTexture, kept);
}

TEST_F(CaptureTest, TheNextScenesBookTakesTheCaptureAndTurnsItAway) {
  PageCurlBook* book = LoadBookedScene(true);
  EXPECT_TRUE(log.Contains("Init Book on scene load"));
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->gameObject().ActiveInHierarchy());
  EXPECT_FALSE(book->Fading());

  // Half-way the old page (red) is half turned: its face still lies at the top-left, its back of
  // plain paper lies folded over it, and the new screen (blue) shows at the bottom-right.
  auto* rect = book->gameObject().GetComponent<engine::ui::RectTransform>();
  auto drawAt = [&](float progress) {
    book->Hold(progress);
    engine::DrawList list;
    book->Populate(engine::ui::DrawContext{rect->Frame(), &list});
    renderer->Clear(BLUE);
    renderer->Draw(list);
    return renderer->ReadPixels(0, 0, 540, 960);
  };
  enum class Seen { Page, Back, Screen, Blend };
  auto seen = [](Image::Pixel p) {
    if (p.g <= 2 && p.b <= 2 && p.r > 100) return Seen::Page;
    if (p.r <= 2 && p.g <= 2 && p.b > 100) return Seen::Screen;
    // The paper of the back, lit from 80 % at the rim of the bend to full.
    float light = p.g / 239.0f;
    if (light > 0.75f && std::abs(p.r - 244 * light) <= 2.5f && std::abs(p.b - 225 * light) <= 2.5f)
      return Seen::Back;
    return Seen::Blend;
  };
  // The capture's last column and row sample past the screen: they show what lies beneath.
  constexpr int LAST_X = 538, LAST_Y = 958;
  for (float progress : {0.3f, 0.5f, 0.65f}) {
    SCOPED_TRACE(progress);
    Image half = drawAt(progress);
    int back = 0, meetings = 0, hard = 0;
    for (int y = 0; y <= LAST_Y; ++y) {
      Seen last = seen(half.GetPixel(0, y));
      bool blended = false;
      for (int x = 1; x <= LAST_X; ++x) {
        Seen now = seen(half.GetPixel(x, y));
        back += now == Seen::Back;
        if (now == Seen::Blend) {
          blended = true;
          continue;
        }
        if (now != last) {
          ++meetings;
          hard += !blended;
        }
        last = now;
        blended = false;
      }
    }
    EXPECT_GT(back, 540 * 960 / 50) << "the back of the page shows";
    // Where the page, its back and the screen beneath meet, the edge is smooth: a pixel of both
    // between them, not a step from one to the other.
    EXPECT_GT(meetings, 300);
    EXPECT_LT(hard, meetings / 20) << hard << " hard steps in " << meetings << " meetings";
    EXPECT_EQ(half.GetPixel(530, 5), BLUE_PIXEL);
  }
  EXPECT_NE(drawAt(0.5f).GetPixel(5, 950), BLUE_PIXEL)
      << "the old page, or its back folded over, still covers the top-left";
  EXPECT_EQ(drawAt(0).GetPixel(530, 5), RED_PIXEL) << "not yet turned";
  EXPECT_EQ(drawAt(1).GetPixel(5, 950), BLUE_PIXEL) << "turned away";
}

// Once the page has turned away the book holds no capture: only the last one is kept (the
// ripple of the next screen shows it), never a page beside it that nothing will show again.
TEST_F(CaptureTest, ATurnedPageLetsItsCaptureGo) {
  PageCurlBook* book = LoadBookedScene(false);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(book->gameObject().ActiveInHierarchy());
  std::weak_ptr<engine::Texture> capture = manager->capturedTexture;
  ASSERT_GT(capture.use_count(), 1) << "the turning page holds the capture";
  for (int frame = 0; frame < 600 && book->gameObject().ActiveInHierarchy(); ++frame) {
    runtime.Step();
  }
  ASSERT_FALSE(book->gameObject().ActiveInHierarchy());
  EXPECT_EQ(capture.use_count(), 1) << "the manager's is the only hold left";
}

TEST_F(CaptureTest, TheRippleShowsTheCaptureUnlessTheLastScreenSkippedIt) {
  Target({0, 0}, {40, 20});
  Paint({{{250, 470, 40, 20}, RED}});
  LoadAndCapture();
  ASSERT_NE(manager->capturedTexture, nullptr);
  for (bool skip : {false, true}) {
    Common::skipRipple = skip;
    engine::GameObject& object = engine::GameObject::Create("Ripple", canvasObject);
    object.AddComponent<engine::ui::RectTransform>();
    auto& image = object.AddComponent<engine::ui::RawImage>();
    object.AddComponent<RippleEffectManager>().rippleImage = image.HandleAs<engine::ui::RawImage>();
    runtime.Step();
    EXPECT_EQ(object.ActiveSelf(), !skip);
    EXPECT_EQ(image.texture == manager->capturedTexture, !skip);
  }
  Common::skipRipple = false;
}

// The capture's filter as its algorithm states it, pixel by pixel through Image's own colour
// conversions: what any faster path must give, byte for byte.
Image StraightenedByTheFormula(const Image& read, const std::array<engine::Vec2, 4>& corners,
                               const screenshot::Bounds& bounds, bool transparent) {
  const engine::Vec2 p = corners[0] - engine::Vec2{float(bounds.x0), float(bounds.y0)};
  const engine::Vec2 u = corners[3] - corners[0], v = corners[1] - corners[0];
  const int outW = std::max(1, static_cast<int>(std::nearbyint(std::hypot(u.x, u.y))));
  const int outH = std::max(1, static_cast<int>(std::nearbyint(std::hypot(v.x, v.y))));
  Image result(outW, outH);
  for (int j = 0; j < outH; ++j) {
    for (int k = 0; k < outW; ++k) {
      engine::Vec2 s = p + u * ((k + 0.5f) / outW) + v * ((j + 0.5f) / outH);
      if (s.x < 0 || s.y < 0 || s.x > bounds.width - 1 || s.y > bounds.height - 1) {
        result.SetColor(k, j, transparent ? Color{0, 0, 0, 0} : Color{0, 0, 0, 1});
        continue;
      }
      int xa = static_cast<int>(std::floor(s.x)), ya = static_cast<int>(std::floor(s.y));
      int xb = std::min(xa + 1, bounds.width - 1), yb = std::min(ya + 1, bounds.height - 1);
      float tx = std::clamp(s.x - xa, 0.0f, 1.0f), ty = std::clamp(s.y - ya, 0.0f, 1.0f);
      auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t};
      };
      Color rowA = mix(read.GetColor(xa, ya), read.GetColor(xb, ya), tx);
      Color rowB = mix(read.GetColor(xa, yb), read.GetColor(xb, yb), tx);
      result.SetColor(k, j, mix(rowA, rowB, ty));
    }
  }
  return result;
}

TEST(Straighten, AnUprightRectangleAtAnyScaleAndOffsetIsTheBilinearFormulaByteForByte) {
  struct Case {
    engine::Rect rect;  // on screen, upright
    bool transparent;
  };
  // Whole pixels (the page at its design size, straightened over its own read), a letterboxed
  // page scaled by 1.125 from a fractional left edge, half-pixel edges, and a rectangle shrunk
  // to under its read box.
  for (const Case& c : {Case{{0, 0, 54, 96}, true}, Case{{0, 0, 54, 96}, false},
                        Case{{65.625f, 0, 60.75f, 108}, true}, Case{{10.5f, 3.5f, 30, 20}, false},
                        Case{{2.2f, 1.7f, 17.3f, 9.9f}, false}}) {
    std::array<engine::Vec2, 4> corners = engine::DrawCommand::Quad(c.rect);
    auto bounds = screenshot::ClampedBounds(corners, {0, 0, 200, 200});
    ASSERT_TRUE(bounds.has_value());
    Image read(bounds->width, bounds->height);
    std::uint32_t noise = 12345;
    for (std::uint8_t& byte : read.Bytes()) {
      noise = noise * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(noise >> 24);
    }
    Image fast = screenshot::Straighten(read, corners, *bounds, c.transparent);
    Image expected = StraightenedByTheFormula(read, corners, *bounds, c.transparent);
    ASSERT_EQ(fast.Width(), expected.Width()) << c.rect.x;
    ASSERT_EQ(fast.Height(), expected.Height()) << c.rect.x;
    EXPECT_TRUE(fast.Bytes() == expected.Bytes()) << "rect at " << c.rect.x << "," << c.rect.y;
    Image taken = screenshot::Straighten(Image(read), corners, *bounds, c.transparent);
    EXPECT_TRUE(taken.Bytes() == expected.Bytes()) << "given its read, at " << c.rect.x;
  }
}

TEST_F(CaptureTest, AnErrorInAHandlerIsLoggedAndTheLoadGoesOn) {
  engine::Subscription failing = SceneLoadHooks::BeforeLoad().Subscribe(
      [](const std::string&, int, engine::LoadSceneParameters, bool) {
        throw std::runtime_error("handler broke");
      });
  runtime.Scenes().LoadScene("Next", engine::LoadSceneMode::Additive);
  runtime.Step();
  EXPECT_TRUE(log.Contains("handler broke"));
  EXPECT_TRUE(runtime.Scenes().GetSceneByName("Next").IsValid());
}

}  // namespace
