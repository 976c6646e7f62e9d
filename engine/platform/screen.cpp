/*
 * Holds the window size, sleep setting and full-screen flag in one process-wide state, and raises
 * an event when a setter changes one of them. Nothing here touches a real window: whoever applies
 * a setting has to subscribe to its event.
 */
#include "engine/platform/screen.h"

#include <string>

#include "engine/log.h"

namespace engine {

namespace {

struct ScreenState {
  int width = Screen::DEFAULT_WIDTH;
  int height = Screen::DEFAULT_HEIGHT;
  SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
  Event<int, int> resized;
  Event<SleepTimeout> sleepTimeoutChanged;
  bool fullScreen = false;
  Event<bool> fullScreenChanged;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

}  // namespace

int Screen::Width() {
  return State().width;
}

int Screen::Height() {
  return State().height;
}

void Screen::SetSize(int width, int height) {
  ScreenState& state = State();
  if (width <= 0 || height <= 0) {
    Log::Warning("Screen: refused size " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  // A backend that first reports 800x600, the default, therefore raises nothing; its listeners
  // must read the initial size themselves.
  if (width == state.width && height == state.height) return;
  // Both fields are stored before the event, so handlers calling Width() and Height() see the new
  // size.
  state.width = width;
  state.height = height;
  state.resized.Raise(width, height);
}

Event<int, int>& Screen::Resized() {
  return State().resized;
}

SleepTimeout Screen::GetSleepTimeout() {
  return State().sleepTimeout;
}

void Screen::SetSleepTimeout(SleepTimeout timeout) {
  ScreenState& state = State();
  // This check also ends the loop when a handler sets the same value again.
  if (timeout == state.sleepTimeout) return;
  state.sleepTimeout = timeout;
  state.sleepTimeoutChanged.Raise(timeout);
}

Event<SleepTimeout>& Screen::SleepTimeoutChanged() {
  return State().sleepTimeoutChanged;
}

bool Screen::FullScreen() {
  return State().fullScreen;
}

void Screen::SetFullScreen(bool fullScreen) {
  ScreenState& state = State();
  if (fullScreen == state.fullScreen) return;
  state.fullScreen = fullScreen;
  state.fullScreenChanged.Raise(fullScreen);
}

Event<bool>& Screen::FullScreenChanged() {
  return State().fullScreenChanged;
}

}  // namespace engine
