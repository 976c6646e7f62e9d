/*
 * Checks how SDL events turn into the engine's input state, and how the clipboard passes through
 * SDL. The tests build events by hand, hand them to FeedSdlInput and read the Input object, so no
 * window is needed. SDL counts y downwards from the top, the engine upwards from the bottom in
 * drawable pixels, so each position is flipped and, where points and pixels differ, scaled. The
 * result of FeedSdlInput is false for the quit event, which tells the caller to stop.
 */
#include "engine/backend/sdl/sdl_platform.h"

#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/clipboard.h"

namespace engine {
namespace {

// In pixels. Calls that pass only this size treat window points and pixels as the same.
constexpr Vec2 WINDOW = {540, 960};

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse, which comes
// in points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(SdlPlatform, KeysMapToEngineKeys) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  };
  // Several SDL keys may share one engine key: the Android back button acts as Escape, and keypad
  // digits as the plain ones. Keypad 0 needs its own case because SDL numbers it after keypad 9,
  // not before 1. A key without a counterpart gives Unknown.
  for (const Case& c : {Case{SDLK_ESCAPE, Key::Escape},
                        {SDLK_AC_BACK, Key::Escape},
                        {SDLK_KP_ENTER, Key::Enter},
                        {SDLK_a, Key::A},
                        {SDLK_z, Key::Z},
                        {SDLK_0, Key::Num0},
                        {SDLK_9, Key::Num9},
                        {SDLK_KP_0, Key::Num0},
                        {SDLK_KP_7, Key::Num7},
                        {SDLK_BACKSPACE, Key::Backspace},
                        {SDLK_F1, Key::Unknown}}) {
    EXPECT_EQ(SdlKeyToKey(c.sdl), c.key) << c.sdl;
  }
}

TEST(SdlPlatform, AHighDpiWindowMapsPointsToDrawablePixelsAndTheWheelAddsUp) {
  Input input;
  input.BeginFrame();
  // A 270 × 480 point window drawn on 540 × 960 pixels.
  FeedSdlInput(input, MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 0), {270, 480},
               WINDOW);
  // Two pixels per point turn x 100 into 200. The top row, y 0, becomes the highest pixel row, 960
  // - 1 = 959.
  EXPECT_EQ(input.PointerPosition(), (Vec2{200, 959}));
  FeedSdlInput(input, Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f), {270, 480}, WINDOW);
  // Fractions are taken of the pixel size: 0.5 * 540 = 270 and (1 - 0.25) * 960 = 720. No 1 is
  // subtracted, since a fraction isn't a row number.
  EXPECT_EQ(input.Touches().at(0).position, (Vec2{270, 720}));

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1.5f;
  EXPECT_TRUE(FeedSdlInput(input, wheel, WINDOW));
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other sign
  wheel.wheel.preciseY = -0.5f;
  FeedSdlInput(input, wheel, WINDOW);
  // Both events fall in one frame and add up: 1.5, plus 0.5 once the flipped sign is turned back.
  EXPECT_EQ(input.ScrollDelta(), (Vec2{0, 2}));
  input.BeginFrame();
  EXPECT_EQ(input.ScrollDelta(), Vec2{});
}

TEST(SdlPlatform, EventsFeedInputWithTheOriginAtTheBottomLeft) {
  Input input;
  input.BeginFrame();
  FeedSdlInput(input, KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), WINDOW);
  FeedSdlInput(input, MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0), WINDOW);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "7");
  FeedSdlInput(input, text, WINDOW);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(FeedSdlInput(input, quit, WINDOW));

  EXPECT_TRUE(input.GetKeyDown(Key::Escape));
  EXPECT_TRUE(input.GetPointerDown(0));
  EXPECT_EQ(input.PointerPosition(), (Vec2{10, 959}));
  EXPECT_EQ(input.TypedText(), "7");

  // A button event carries its own position, so the pointer moves even though this button was
  // never pressed; y 959 is the bottom row and becomes 0.
  FeedSdlInput(input, MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 959), WINDOW);
  EXPECT_EQ(input.PointerPosition(), (Vec2{10, 0}));
  EXPECT_TRUE(input.GetPointer(0));  // a right release leaves the left button down
}

TEST(SdlPlatform, FingersBecomeTouchesWithPhases) {
  using Phase = Input::Touch::Phase;
  Input input;
  input.BeginFrame();
  FeedSdlInput(input, Finger(SDL_FINGERDOWN, 4, 0.5f, 0.25f), WINDOW);
  FeedSdlInput(input, Finger(SDL_FINGERMOTION, 4, 0.5f, 0.5f), WINDOW);
  ASSERT_EQ(input.Touches().size(), 1u);
  // A finger that lands and moves in the same frame still reads as Began, or the start of the
  // touch would be missed; the position is the latest one.
  EXPECT_EQ(input.Touches()[0].phase, Phase::Began);
  EXPECT_EQ(input.Touches()[0].position, (Vec2{270, 480}));

  input.BeginFrame();
  FeedSdlInput(input, Finger(SDL_FINGERMOTION, 4, 0.5f, 0.75f), WINDOW);
  EXPECT_EQ(input.Touches()[0].phase, Phase::Moved);
  input.BeginFrame();
  FeedSdlInput(input, Finger(SDL_FINGERUP, 4, 0.5f, 0.75f), WINDOW);
  EXPECT_EQ(input.Touches()[0].phase, Phase::Ended);
  // An ended touch can be read during the frame of its release and is gone in the next.
  input.BeginFrame();
  EXPECT_TRUE(input.Touches().empty());
}

TEST(SdlPlatform, ClipboardTextGoesThroughSdlAndBack) {
  // The dummy driver keeps SDL's own clipboard: the round trip is SDL's, not the fallback's.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SdlInstallClipboard();
  EXPECT_TRUE(Clipboard::SetText("Tallino \xE2\x9C\x93 room 007\nline two"));
  EXPECT_EQ(Clipboard::GetText(), "Tallino \xE2\x9C\x93 room 007\nline two");
  // Asking SDL directly shows that the text really went there. The returned string belongs to the
  // caller and must be released with SDL_free.
  char* direct = SDL_GetClipboardText();
  EXPECT_STREQ(direct, "Tallino \xE2\x9C\x93 room 007\nline two");
  SDL_free(direct);
  // The link is removed while the video subsystem is still running, since SDL's clipboard depends
  // on it.
  SdlRemoveClipboard();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Back on the in-process clipboard, which holds its own text.
  EXPECT_TRUE(Clipboard::SetText("kept here"));
  EXPECT_EQ(Clipboard::GetText(), "kept here");
}

}  // namespace
}  // namespace engine
