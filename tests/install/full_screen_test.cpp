// Full screen in a real SDL window (dummy video driver): F11 and Alt+Enter toggle it and stay out
// of the game's input, a plain Enter does not, and the window follows Screen::FullScreen.

#include <cstdlib>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_window.h"
#include "engine/core/runtime.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  return event;
}

bool WindowIsFullScreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

TEST(FullScreen, F11AndAltEnterToggleItAndTheWindowFollows) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Screen::SetFullScreen(false);
  HostOptions options;
  options.width = 320;
  options.height = 240;
  options.audio = false;
  options.vsync = false;
  std::unique_ptr<AppHost> host = MakeWindowHost(options);
  ASSERT_NE(host, nullptr);
  Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  auto& window = dynamic_cast<SdlWindowHost&>(*host);
  EXPECT_FALSE(WindowIsFullScreen(window.Window()));

  struct Press {
    SDL_Keycode key;
    Uint16 mod;
    bool fullScreenAfter;
  };
  const Press presses[] = {
      {SDLK_F11, KMOD_NONE, true},     {SDLK_RETURN, KMOD_LALT, false},
      {SDLK_RETURN, KMOD_NONE, false}, {SDLK_KP_ENTER, KMOD_RALT, true},
      {SDLK_F11, KMOD_NONE, false},
  };
  for (const Press& press : presses) {
    SDL_Event down = KeyEvent(SDL_KEYDOWN, press.key, press.mod);
    SDL_Event up = KeyEvent(SDL_KEYUP, press.key, press.mod);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    runtime.Step();
    EXPECT_EQ(Screen::FullScreen(), press.fullScreenAfter) << SDL_GetKeyName(press.key);
    EXPECT_EQ(WindowIsFullScreen(window.Window()), press.fullScreenAfter);
    // Only a plain Enter reaches the game.
    bool toggle = press.key == SDLK_F11 || press.mod != KMOD_NONE;
    EXPECT_EQ(host->GetInput().GetKeyDown(Key::Enter), !toggle) << SDL_GetKeyName(press.key);
  }

  // The program (the remembered preference) may ask for it too.
  Screen::SetFullScreen(true);
  EXPECT_TRUE(WindowIsFullScreen(window.Window()));
  Screen::SetFullScreen(false);
}

}  // namespace
}  // namespace engine
