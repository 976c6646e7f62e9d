#pragma once

#include "engine/event.h"

namespace engine {

// Whether the device may dim and lock the screen while the app runs.
enum class SleepTimeout {
  SystemSetting,  // the device's own idle timeout
  NeverSleep,     // kept awake while the app is in front
};

// The drawable area of the app's window, in pixels, whether it is full screen, and its sleep
// setting. Process-wide, main
// thread only. The backend reports the size; screens and layout read it.
class Screen {
 public:
  // Until the backend reports a size.
  static constexpr int DEFAULT_WIDTH = 800;
  static constexpr int DEFAULT_HEIGHT = 600;

  static int Width();
  static int Height();
  // Called by the backend. Raises Resized(width, height) when the size changes; a size that is
  // not positive is refused with a log line.
  static void SetSize(int width, int height);
  static Event<int, int>& Resized();

  static SleepTimeout GetSleepTimeout();
  // Raises SleepTimeoutChanged when the value changes, for the backend to apply.
  static void SetSleepTimeout(SleepTimeout timeout);
  static Event<SleepTimeout>& SleepTimeoutChanged();

  // Whether the window covers the whole display. Raises FullScreenChanged when the value
  // changes, for the backend to apply and the program to remember.
  static bool FullScreen();
  static void SetFullScreen(bool fullScreen);
  static Event<bool>& FullScreenChanged();
};

}  // namespace engine
