#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/core/frame_host.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/event.h"

namespace engine {

// What a window tells about itself. A desktop window hands the keyboard to another window all
// the time while it stays in sight, so only being minimised or hidden (or, in a browser, the tab
// being hidden) counts as the app being left.
enum class WindowEvent : std::uint8_t {
  KeyboardFocusLost,
  KeyboardFocusGained,
  Minimized,
  Hidden,
  Restored,
  Shown,
};

// Which step of the frame is running (see loop.cpp); Idle between frames.
enum class FramePhase : std::uint8_t {
  Idle,
  PlatformEvents,
  Time,
  FixedUpdate,
  Update,
  Routines,
  LateUpdate,
  Render,
  EndOfFrame,
  Destroy,
  SceneLoad,
  Present,
};

// The engine's world: the object registry, scenes, time, routines, the main-thread queue and
// the worker threads. One per program (tests make one per case); the newest one alive is
// Current(), which the engine's static helpers (GameObject::Create, FindObjectOfType, ...) use.
// Main thread only, except Queue().Post and Post.
class Runtime {
 public:
  // No clock: a RealClock. A manual clock makes the runtime deterministic (see SetDeterministic).
  explicit Runtime(std::unique_ptr<Clock> clock = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static Runtime* CurrentOrNull() { return current_.load(); }

  // One frame, in the order written in loop.cpp.
  void Step();
  // Steps until Quit is requested or `maxFrames` frames ran (< 0: no limit).
  void Run(std::int64_t maxFrames = -1);

  // Not owned; null for none. Must outlive its use by the runtime.
  void SetFrameHost(FrameHost* host) { host_ = host; }
  FrameHost* Host() const { return host_; }

  Time& GetTime() { return time_; }
  Clock& GetClock() { return *clock_; }
  SceneManager& Scenes() { return *scenes_; }
  MainThreadQueue& Queue() { return queue_; }
  FramePhase Phase() const { return phase_; }

  // Deterministic: before each frame, wait for every worker job handed out so far, so their
  // results are drained at that frame's step 5.
  void SetDeterministic(bool deterministic) { deterministic_ = deterministic; }
  bool Deterministic() const { return deterministic_; }
  // Blocks until no worker job is running or queued.
  void WaitForWorkers();

  // OnApplicationFocus / OnApplicationPause on every active and enabled behaviour; repeated
  // notifications of the same state are ignored.
  void NotifyFocus(bool hasFocus);
  void NotifyPause(bool paused);
  // A window's event as focus and pause: minimised or hidden is focus lost then paused, restored
  // or shown is resumed then focus gained; the keyboard going elsewhere is neither.
  void NotifyWindow(WindowEvent event);
  bool HasFocus() const { return hasFocus_; }
  bool Paused() const { return paused_; }

  // The quit request (Application::Quit in the platform layer forwards here); Run stops after
  // the frame in which it was requested.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // Idle frames: with this on, after a frame the host reports idle (no platform events, nothing
  // new drawn), the loop sleeps until the next event, the next routine, invoke or task delay
  // due, or IDLE_WAIT at most, instead of running the next frame at the target rate. No routine
  // waits for the next frame, a condition or the frame's end, and no worker or posted job may
  // be pending. Off by default, because a behaviour's Update may count on running every frame:
  // a program turns it on for the screens that only react to input (menus).
  void SetIdleAllowed(bool allowed) { idleAllowed_ = allowed; }
  bool IdleAllowed() const { return idleAllowed_; }
  static constexpr double IDLE_WAIT = 0.1;  // seconds

  // Step 6, after LateUpdate: animators advance here.
  Event<> animate;

  struct Impl;
  Impl& Internals() { return *impl_; }

 private:
  void StepFixed();
  void StepUpdate();
  void AdvanceTime();
  void PaceFrame(double frameStart);

  static std::atomic<Runtime*> current_;

  Runtime* previous_ = nullptr;
  std::unique_ptr<Clock> clock_;
  Time time_;
  MainThreadQueue queue_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<SceneManager> scenes_;
  FrameHost* host_ = nullptr;
  FramePhase phase_ = FramePhase::Idle;
  double fixedAccumulator_ = 0;
  double lastTick_ = 0;
  bool deterministic_ = false;
  bool hasFocus_ = true;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool idleAllowed_ = false;
};

}  // namespace engine
