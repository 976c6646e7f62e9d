#pragma once

#include <filesystem>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"

union SDL_Event;

namespace engine {

// The folder of the running program; empty when SDL can't tell.
std::filesystem::path SdlBasePath();

// NeverSleep holds the screen saver off; SystemSetting gives it back.
void SdlApplySleepTimeout(SleepTimeout timeout);
// Applies Screen's sleep setting now and on each change, while it lives.
class SdlSleepControl {
 public:
  SdlSleepControl();

 private:
  Subscription subscription_;
};

// Puts SDL's clipboard (the system's) behind engine::Clipboard; needs SDL video started.
void SdlInstallClipboard();
// Gives the clipboard back to the in-process one.
void SdlRemoveClipboard();

// The engine key for an SDL keycode; Key::Unknown for keys the engine doesn't name. The
// Android back key reads as Escape.
Key SdlKeyToKey(int keycode);
// Feeds one SDL event to the input state: keys, text, mouse (left, right, middle = buttons 0, 1,
// 2) and touches. Positions become pixels of a window of `windowSize` with the origin at the
// bottom left (a mouse position names a pixel: the top row is windowSize.y - 1). Wheel motion
// becomes Input::AddScroll. Returns whether the event was an input event.
bool FeedSdlInput(Input& input, const SDL_Event& event, Vec2 windowSize);
// The same for a window whose drawable has another size than the window (high DPI): positions
// become drawable pixels.
bool FeedSdlInput(Input& input, const SDL_Event& event, Vec2 windowSize, Vec2 drawableSize);

}  // namespace engine
