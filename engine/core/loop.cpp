#include <algorithm>

#include "engine/core/runtime_internal.h"

// One frame, in this order:
//  1. platform events: input, window focus and minimise (focus and pause notifications);
//  2. time: advance the clock (a long stall moves time by at most Time::maximumDeltaTime);
//  3. fixed steps: FixedUpdate while the accumulator holds a whole fixed step (0.02 s);
//  4. Start for behaviours not yet started, then Update;
//  5. routines whose wait is over (next frame, seconds, until), task delays, then the
//     main-thread queue (worker results, service callbacks, async continuations);
//  6. LateUpdate, then animations (Runtime::animate);
//  7. render the UI, then OnGUI (immediate-mode);
//  8. routines waiting for the end of the frame (a capture here sees the finished frame);
//  9. deferred destroys (OnDisable, OnDestroy), then the waiting tasks tied to what went;
// 10. pending scene loads: the old scene's objects go (kept ones stay), the new scene is built
//     (Awake, OnEnable), then activeSceneChanged and sceneLoaded; its Start comes next frame;
// 11. present, then wait for the target frame rate (real clock only, and not once quit was
//     asked), or, when idle frames are allowed and nothing changed, sleep until an event or the
//     next timed wait.
// In deterministic mode the frame first waits for every worker job handed out before it.

namespace engine {

namespace {

template <class Call>
void ForEachRunning(std::vector<Behaviour*>& behaviours, Call call) {
  // By index: a callback may add behaviours (they run from the next pass on).
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    Behaviour* b = behaviours[i];
    if (b != nullptr && b->IsActiveAndEnabled() && Lifecycle::Started(*b)) call(*b);
  }
}

}  // namespace

void Runtime::Step() {
  if (deterministic_) WaitForWorkers();
  double frameStart = clock_->Now();

  phase_ = FramePhase::PlatformEvents;
  if (host_ != nullptr) host_->PumpEvents(*this);

  phase_ = FramePhase::Time;
  AdvanceTime();

  phase_ = FramePhase::FixedUpdate;
  StepFixed();

  phase_ = FramePhase::Update;
  StepUpdate();

  phase_ = FramePhase::Routines;
  impl_->scheduler.ResumeFrameWaits();
  impl_->ResumeTaskTimers(time_);
  queue_.Drain();

  phase_ = FramePhase::LateUpdate;
  ForEachRunning(impl_->behaviours, [](Behaviour& b) { Lifecycle::CallLateUpdate(b); });
  animate.Raise();

  phase_ = FramePhase::Render;
  if (host_ != nullptr) {
    host_->Render(*this);
    host_->BeginGUI(*this);
  }
  ForEachRunning(impl_->behaviours, [](Behaviour& b) { Lifecycle::CallOnGUI(b); });
  if (host_ != nullptr) host_->EndGUI(*this);

  phase_ = FramePhase::EndOfFrame;
  impl_->scheduler.ResumeEndOfFrame();

  phase_ = FramePhase::Destroy;
  impl_->FlushDestroys();
  impl_->CancelOrphanedTasks();

  phase_ = FramePhase::SceneLoad;
  scenes_->PerformPendingLoads();

  phase_ = FramePhase::Present;
  if (host_ != nullptr) host_->Present(*this);
  PaceFrame(frameStart);
  phase_ = FramePhase::Idle;
}

void Runtime::AdvanceTime() {
  double now = clock_->Tick();
  double raw = std::max(0.0, now - lastTick_);
  lastTick_ = now;
  float unscaled = static_cast<float>(std::min(raw, static_cast<double>(time_.maximumDeltaTime)));
  ++time_.frameCount;
  time_.unscaledDeltaTime = unscaled;
  time_.deltaTime = unscaled * time_.timeScale;
  time_.unscaledTime += unscaled;
  time_.time += time_.deltaTime;
  time_.realtimeSinceStartup = now;
}

void Runtime::StepFixed() {
  if (time_.fixedDeltaTime <= 0) return;
  // A little slack so that steps summing to a whole fixed step are not lost to rounding.
  constexpr double SLACK = 1e-6;
  fixedAccumulator_ += time_.deltaTime;
  float frameDelta = time_.deltaTime;
  while (fixedAccumulator_ + SLACK >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    ForEachRunning(impl_->behaviours, [](Behaviour& b) { Lifecycle::CallFixedUpdate(b); });
  }
  time_.deltaTime = frameDelta;
}

void Runtime::StepUpdate() {
  auto& behaviours = impl_->behaviours;
  std::size_t count = behaviours.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours[i];
    if (b == nullptr || !b->IsActiveAndEnabled() || Lifecycle::Started(*b)) continue;
    Lifecycle::SetStarted(*b);
    Lifecycle::CallStart(*b);
  }
  ForEachRunning(behaviours, [](Behaviour& b) { Lifecycle::CallUpdate(b); });
}

void Runtime::PaceFrame(double frameStart) {
  // The last frame: no next one to wait for.
  if (clock_->IsManual() || quitRequested_) return;
  if (idleAllowed_ && host_ != nullptr && host_->FrameWasIdle()) {
    double wait = std::min(IDLE_WAIT, impl_->SecondsToNextWake(*this));
    if (wait > 0) {
      host_->WaitForEvents(wait);
      return;
    }
  }
  if (time_.targetFrameRate <= 0) return;
  clock_->WaitUntil(frameStart + 1.0 / time_.targetFrameRate);
}

}  // namespace engine
