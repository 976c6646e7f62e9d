#include "engine/backend/sdl/sdl_imgui.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/platform/input.h"
#include "engine/ui/immediate_gui.h"

namespace engine {
namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;

// The dialog through Dear ImGui on an offscreen software renderer.
class SdlImGuiTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    renderer = MakeOffscreenRenderer(WIDTH, HEIGHT);
    ASSERT_NE(renderer, nullptr);
    gui =
        std::make_unique<SdlImGui>(renderer->Native(), renderer->Text().FontPath(FontFace::Plain));
  }

  ui::DialogChoice Pass(const Input* input) {
    renderer->Clear(Color{1, 1, 1, 1});
    gui->BeginFrame(input, {WIDTH, HEIGHT}, 1.0f / 60);
    ui::DialogChoice choice = ui::DialogBox(*gui, 0, rect, "Exit", "Leave?", "Yes", "No");
    gui->EndFrame();
    return choice;
  }

  std::unique_ptr<SdlRenderer> renderer;
  std::unique_ptr<SdlImGui> gui;
  ui::GuiRect rect{100, 80, 200, 140};
};

TEST_F(SdlImGuiTest, DrawsTheWindowAndClicksTheSecondButton) {
  Input input;
  input.BeginFrame();
  EXPECT_EQ(Pass(&input), ui::DialogChoice::None);
  EXPECT_EQ(rect, (ui::GuiRect{100, 80, 200, 140}));
  Image frame = renderer->ReadPixels(0, 0, WIDTH, HEIGHT);
  // Inside the window (rows count from the bottom) the page is covered; outside it is not.
  EXPECT_NE(frame.GetPixel(200, HEIGHT - 150), (Image::Pixel{255, 255, 255, 255}));
  EXPECT_EQ(frame.GetPixel(20, 20), (Image::Pixel{255, 255, 255, 255}));

  // "No" spans 100..120 from the window's top; press and release within one frame.
  input.BeginFrame();
  input.MovePointer({200, static_cast<float>(HEIGHT) - (80 + 110)});
  input.PressPointer();
  input.ReleasePointer();
  ui::DialogChoice first = Pass(&input);
  input.BeginFrame();
  ui::DialogChoice second = Pass(&input);
  EXPECT_EQ(first, ui::DialogChoice::None);
  EXPECT_EQ(second, ui::DialogChoice::Second);
}

// A pointer position names a pixel, rows from the bottom: "No" covers rows 180..199 from the top,
// which are rows 119..100 from the bottom.
TEST_F(SdlImGuiTest, ThePointerHitsAButtonOnItsEdgeRowsOnly) {
  struct Case {
    float row;  // from the bottom
    ui::DialogChoice expected;
  };
  const Case cases[] = {{100, ui::DialogChoice::Second},
                        {119, ui::DialogChoice::Second},
                        {99, ui::DialogChoice::None},
                        {120, ui::DialogChoice::None}};
  Input input;
  input.BeginFrame();
  Pass(&input);
  for (const Case& c : cases) {
    input.BeginFrame();
    input.MovePointer({200, c.row});
    input.PressPointer();
    input.ReleasePointer();
    ui::DialogChoice pressed = Pass(&input);
    input.BeginFrame();
    ui::DialogChoice released = Pass(&input);
    EXPECT_EQ(pressed == ui::DialogChoice::None ? released : pressed, c.expected)
        << "row " << c.row;
  }
}

}  // namespace
}  // namespace engine
