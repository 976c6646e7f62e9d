#pragma once

namespace engine {

class Runtime;

// What the platform adds to a frame (window or headless backend, UI renderer). Every call has a
// no-op default; the loop calls them at the steps named (see loop.cpp).
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Step 1: feed input, report focus and pause through Runtime::NotifyFocus / NotifyPause.
  virtual void PumpEvents(Runtime& runtime) { (void)runtime; }
  // Step 7: draw the UI into the frame.
  virtual void Render(Runtime& runtime) { (void)runtime; }
  // Step 7, around the behaviours' OnGUI calls: open and close the immediate-mode frame.
  virtual void BeginGUI(Runtime& runtime) { (void)runtime; }
  virtual void EndGUI(Runtime& runtime) { (void)runtime; }
  // Step 11: show the frame.
  virtual void Present(Runtime& runtime) { (void)runtime; }

  // After Present: the frame had no platform events and showed nothing new (the screen still
  // shows the one before), so the loop may sleep (see Runtime::SetIdleAllowed).
  virtual bool FrameWasIdle() const { return false; }
  // Sleeps until the next platform event or `seconds` pass, whichever comes first.
  virtual void WaitForEvents(double seconds) { (void)seconds; }
};

}  // namespace engine
