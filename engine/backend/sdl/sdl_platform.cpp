/*
 * Connects SDL's system services to the engine: the program folder, the screen saver, the
 * clipboard and input events. Input is translated one event at a time: keycodes become engine
 * keys, and mouse and touch positions become drawable pixels counted from the bottom left, before
 * they are passed to the Input object. The sleep setting and the clipboard work through callbacks
 * registered with the engine, so they act later, whenever the engine calls them.
 */
#include "engine/backend/sdl/sdl_platform.h"

#include <algorithm>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/log.h"
#include "engine/platform/clipboard.h"

namespace engine {

namespace {

std::filesystem::path TakeSdlPath(char* path) {
  // SDL allocates the string and leaves it to the caller, so it is copied and then released with
  // SDL_free.
  if (path == nullptr) return {};
  std::filesystem::path result(path);
  SDL_free(path);
  return result;
}

int PointerButton(Uint8 sdlButton) {
  // SDL numbers the middle button before the right one, so subtracting 1 would swap them. Other
  // buttons give -1, which the caller passes on as it is.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Mouse positions name whole pixels: row 0 at the top becomes the last row from the bottom.
// `scale` is drawable pixels per window point.
Vec2 MousePosition(int x, int y, Vec2 drawableSize, Vec2 scale) {
  // For an 800 pixel high drawable at scale 2, window row 0 becomes 799 and row 100 becomes 599.
  return {static_cast<float>(x) * scale.x, drawableSize.y - 1 - static_cast<float>(y) * scale.y};
}

void FeedTouch(Input& input, const SDL_TouchFingerEvent& finger, Vec2 drawableSize) {
  // Works on a copy of the touch list, adds or updates one finger and hands the whole list back.
  // Ended touches are not removed here.
  std::vector<Input::Touch> touches = input.Touches();
  const int id = static_cast<int>(finger.fingerId);
  // SDL gives finger positions as fractions of the window from the top left, so no scale is
  // needed: y 0.25 on 800 pixels becomes 600.
  const Vec2 position = {finger.x * drawableSize.x, (1 - finger.y) * drawableSize.y};
  auto it = std::find_if(touches.begin(), touches.end(),
                         [id](const Input::Touch& t) { return t.id == id; });
  Input::Touch::Phase phase = finger.type == SDL_FINGERDOWN ? Input::Touch::Phase::Began
                              : finger.type == SDL_FINGERUP ? Input::Touch::Phase::Ended
                                                            : Input::Touch::Phase::Moved;
  // An unknown finger is added whatever its event, so a motion without an earlier press still
  // makes a touch.
  if (it == touches.end()) {
    touches.push_back({id, position, phase});
  } else {
    it->position = position;
    // A touch that began this frame keeps Began until the next frame.
    if (!(phase == Input::Touch::Phase::Moved && it->phase == Input::Touch::Phase::Began)) {
      it->phase = phase;
    }
  }
  input.SetTouches(std::move(touches));
}

}  // namespace

std::filesystem::path SdlBasePath() {
  return TakeSdlPath(SDL_GetBasePath());
}

void SdlApplySleepTimeout(SleepTimeout timeout) {
  if (timeout == SleepTimeout::NeverSleep) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

SdlSleepControl::SdlSleepControl()
    : subscription_(Screen::SleepTimeoutChanged().Subscribe(SdlApplySleepTimeout)) {
  // Subscribing reports later changes only, so the setting already in force is applied here.
  SdlApplySleepTimeout(Screen::GetSleepTimeout());
}

Key SdlKeyToKey(int keycode) {
  // The ranges rely on both enums listing letters and digits without gaps: SDLK_c is 2 past SDLK_a
  // and gives the key 2 past Key::A.
  if (keycode >= SDLK_a && keycode <= SDLK_z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
  }
  if (keycode >= SDLK_0 && keycode <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + (keycode - SDLK_0));
  }
  // Keypad digits start at 1, so SDLK_KP_3 gives Num1 + 2. SDL places keypad 0 after 9, which is
  // why it has its own case below.
  if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) {
    return static_cast<Key>(static_cast<int>(Key::Num1) + (keycode - SDLK_KP_1));
  }
  switch (keycode) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_KP_0:
      return Key::Num0;
    default:
      return Key::Unknown;
  }
}

bool FeedSdlInput(Input& input, const SDL_Event& event, Vec2 windowSize) {
  // Equal sizes give a scale of 1, so window points count as pixels.
  return FeedSdlInput(input, event, windowSize, windowSize);
}

bool FeedSdlInput(Input& input, const SDL_Event& event, Vec2 windowSize, Vec2 drawableSize) {
  Vec2 scale{1, 1};
  // When either size is not positive, as it may be for a window without an area yet, the scale
  // stays 1 and the window size stands in for the drawable, which avoids a division by zero.
  if (windowSize.x > 0 && windowSize.y > 0 && drawableSize.x > 0 && drawableSize.y > 0) {
    scale = {drawableSize.x / windowSize.x, drawableSize.y / windowSize.y};
  } else {
    drawableSize = windowSize;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      // Key repeats arrive as further SDL_KEYDOWN events and are passed on too. Keys without an
      // engine name go in as Key::Unknown and still count as input.
      input.PressKey(SdlKeyToKey(event.key.keysym.sym));
      return true;
    case SDL_KEYUP:
      input.ReleaseKey(SdlKeyToKey(event.key.keysym.sym));
      return true;
    case SDL_TEXTINPUT:
      input.TypeText(event.text.text);
      return true;
    case SDL_MOUSEMOTION:
      input.MovePointer(MousePosition(event.motion.x, event.motion.y, drawableSize, scale));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The pointer moves first, so the press or release takes effect at the event's own position
      // even when no motion event came before it.
      input.MovePointer(MousePosition(event.button.x, event.button.y, drawableSize, scale));
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        input.PressPointer(PointerButton(event.button.button));
      } else {
        input.ReleasePointer(PointerButton(event.button.button));
      }
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      FeedTouch(input, event.tfinger, drawableSize);
      return true;
    case SDL_MOUSEWHEEL: {
      // With a flipped ("natural") wheel SDL reports the opposite sign; multiplying by -1 gives
      // one direction for both settings.
      float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.AddScroll({event.wheel.preciseX * flip, event.wheel.preciseY * flip});
      return true;
    }
    default:
      return false;
  }
}

void SdlInstallClipboard() {
  // The backend is a pair of functions, the writer first and the reader second. The writer returns
  // false when SDL refuses the text.
  Clipboard::SetBackend({[](const std::string& text) {
                           if (SDL_SetClipboardText(text.c_str()) == 0) return true;
                           Log::Warning(std::string("The clipboard takes no text: ") +
                                        SDL_GetError());
                           return false;
                         },
                         [] {
                           char* text = SDL_GetClipboardText();
                           // A null result becomes an empty string, since building a std::string
                           // from null is undefined; SDL_free accepts null.
                           std::string copy = text != nullptr ? text : "";
                           SDL_free(text);
                           return copy;
                         }});
}

void SdlRemoveClipboard() {
  Clipboard::SetBackend({});
}

}  // namespace engine
