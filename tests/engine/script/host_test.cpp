/*
 * Checks how a host feeds input and window state to the runtime, and that immediate-mode windows
 * keep presses from the UI beneath. A host is made first, gives the Runtime its clock and is then
 * set as its frame host; input queued on it, or pushed into SDL's queue, is seen once
 * Runtime::Step runs. The headless test clicks through queued callbacks, while the SDL test pushes
 * raw events and reads the resulting Input, Screen and Runtime state. The last test drives a
 * GuiShield directly, with no host or runtime.
 */
#include "engine/backend/host.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backend/headless/gui_shield.h"
#include "engine/backend/sdl/sdl_window.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Shows an immediate-mode window over the middle of a 200 × 200 screen.
class MiddleWindow final : public Behaviour {
 protected:
  void OnGUI() override {
    ui::ImmediateGui* gui = ui::ImmediateGui::Current();
    // Current() can be null, so the window is drawn only while an interface is there to take it.
    if (gui == nullptr) return;
    gui->BeginWindow(7, {50, 50, 100, 100}, "Over");
    gui->EndWindow();
  }
};

TEST(HeadlessHost, APressOnAnImmediateWindowDoesNotReachTheUiBelow) {
  HostOptions options;
  options.width = 200;
  options.height = 200;
  std::unique_ptr<AppHost> host = MakeHeadlessHost(options);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->IsHeadless());
  Runtime runtime(host->MakeClock());
  // The runtime gets a plain pointer while the unique_ptr keeps ownership. As `host` is declared
  // first, it is destroyed after the runtime that points to it.
  runtime.SetFrameHost(host.get());

  GameObject& root = GameObject::Create("Canvas");
  root.AddComponent<ui::RectTransform>();
  root.AddComponent<ui::Canvas>();
  GameObject& under = GameObject::Create("Under", root.GetHandle());
  under.AddComponent<ui::RectTransform>().Stretch();
  under.AddComponent<ui::Image>();
  int clicks = 0;
  Subscription counted = under.AddComponent<ui::Button>().onClick.Subscribe([&] { ++clicks; });
  GameObject::Create("Gui").AddComponent<MiddleWindow>();
  // Gives MiddleWindow a frame to run OnGUI before the first press comes.
  runtime.Step();

  // Press and release are queued for separate frames, so one click costs two steps.
  auto click = [&](Vec2 at) {
    host->QueueInput([at](Runtime&, Input& input) {
      input.MovePointer(at);
      input.PressPointer();
    });
    runtime.Step();
    host->QueueInput([](Runtime&, Input& input) { input.ReleasePointer(); });
    runtime.Step();
  };
  // Both points lie on the stretched button. (100, 100) is also inside the window, which spans 50
  // to 150 both ways, so the count stays 0; (20, 180) is left of the window and reaches the
  // button.
  click({100, 100});
  EXPECT_EQ(clicks, 0);
  click({20, 180});
  EXPECT_EQ(clicks, 1);
  // One step to start and two for each of the two clicks make five, at 1/60 s a step on the
  // headless clock.
  EXPECT_NEAR(runtime.GetTime().realtimeSinceStartup, 5.0 / 60.0, 1e-9);
}

// SDL reports window changes as one event type with the kind in `window.event`; the ID ties the
// event to this window.
SDL_Event WindowEvent(SDL_Window* window, Uint8 which) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = which;
  event.window.windowID = SDL_GetWindowID(window);
  return event;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  return event;
}

// A real SDL window on the dummy video driver: SDL events pushed into its queue come out as
// engine input and runtime notifications at the next frame's first step.
TEST(SdlWindowHost, TurnsSdlEventsIntoInputFocusPauseAndQuit) {
  // Must come before the host is made, because SDL reads the variable when its video part starts.
  // The last argument replaces a value already set.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  HostOptions options;
  options.width = 320;
  options.height = 240;
  options.audio = false;
  options.vsync = false;
  std::unique_ptr<AppHost> host = MakeWindowHost(options);
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->IsHeadless());
  EXPECT_EQ(Screen::Width(), 320);
  EXPECT_EQ(Screen::Height(), 240);
  Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  auto* windowHost = dynamic_cast<SdlWindowHost*>(host.get());
  ASSERT_NE(windowHost, nullptr);
  SDL_Window* window = windowHost->Window();

  SDL_Event escape = KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
  SDL_PushEvent(&escape);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "é");
  SDL_PushEvent(&text);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 10;
  press.button.y = 20;
  SDL_PushEvent(&press);
  SDL_Event lost = WindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
  SDL_PushEvent(&lost);
  SDL_Event minimised = WindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
  SDL_PushEvent(&minimised);
  runtime.Step();
  // Held as a reference, so after the second step the same name reads the new frame's input.
  const Input& input = host->GetInput();
  EXPECT_TRUE(input.GetKeyDown(Key::Escape));
  EXPECT_EQ(input.TypedText(), "é");
  EXPECT_TRUE(input.GetPointerDown());
  // SDL counts rows from the top and the engine from the bottom: row 20 of 240 becomes 240 - 1 -
  // 20 = 219.
  EXPECT_EQ(input.PointerPosition(), (Vec2{10, 240 - 1 - 20}));
  EXPECT_FALSE(runtime.HasFocus());
  EXPECT_TRUE(runtime.Paused());

  SDL_Event release = KeyEvent(SDL_KEYUP, SDLK_ESCAPE);
  SDL_PushEvent(&release);
  SDL_Event restored = WindowEvent(window, SDL_WINDOWEVENT_RESTORED);
  SDL_PushEvent(&restored);
  SDL_Event gained = WindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_PushEvent(&gained);
  // The event pushed below leaves `data1` and `data2` unset, where SDL puts a new size, so 300 ×
  // 200 comes from this call.
  SDL_SetWindowSize(window, 300, 200);
  SDL_Event resized = WindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED);
  SDL_PushEvent(&resized);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  runtime.Step();
  EXPECT_TRUE(input.GetKeyUp(Key::Escape));
  EXPECT_FALSE(input.GetKeyDown(Key::Escape));
  EXPECT_TRUE(runtime.HasFocus());
  EXPECT_FALSE(runtime.Paused());
  EXPECT_EQ(Screen::Width(), 300);
  EXPECT_EQ(Screen::Height(), 200);
  EXPECT_TRUE(runtime.QuitRequested());
  // The request is reached through a static call and not through this runtime, so it is cleared
  // here to keep it from later tests.
  Application::ClearQuitRequest();
}

}  // namespace
}  // namespace engine

// A point names a pixel counted from the bottom; window rows count from the top. The window's
// own edge rows are covered, the rows just outside are not.
TEST(GuiShield, CoversExactlyTheWindowsRows) {
  engine::GuiShield shield;
  shield.BeginPass();
  shield.BeginWindow(1, {10, 20, 100, 50}, "Dialog");  // top-down rows 20..69
  shield.EndWindow();
  shield.EndPass();
  const float screenHeight = 200;
  // With 200 rows, y from the bottom is row 199 - y from the top: 179 gives 20 and 130 gives 69,
  // the window's first and last rows, while 180 gives 19 and 129 gives 70, just outside.
  const std::pair<float, bool> rows[] = {{179, true}, {180, false}, {130, true}, {129, false}};
  for (auto [y, covered] : rows) EXPECT_EQ(shield.Covers({50, y}, screenHeight), covered) << y;
}
