/*
 * Sets up and tears down the engine's world, repeats frames, and turns window events into focus
 * and pause callbacks. Runtimes nest: each remembers the one it replaced as current and restores
 * it at its end, so they must be destroyed in reverse order of creation.
 */
#include "engine/core/runtime.h"

#include <cassert>

#include "engine/core/runtime_internal.h"

namespace engine {

std::atomic<Runtime*> Runtime::current_{nullptr};

Runtime::Runtime(std::unique_ptr<Clock> clock)
    : previous_(current_.load()), clock_(clock ? std::move(clock) : std::make_unique<RealClock>()) {
  // Current() does not name this Runtime until the last line, so both constructors are handed it
  // directly.
  impl_ = std::make_unique<Impl>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
  deterministic_ = clock_->IsManual();
  lastTick_ = clock_->Now();
  current_ = this;
}

Runtime::~Runtime() {
  impl_->workers.WaitIdle();
  impl_->DestroyEverything();
  // Comes after the objects, because an OnDestroy may start routines. All of this precedes the
  // change of current_, through which Object's destructor finds its registry.
  impl_->scheduler.StopAll();
  DestroySuspendedTasks();
  impl_->taskTimers.clear();
  scenes_.reset();
  current_ = previous_;
}

Runtime& Runtime::Current() {
  Runtime* runtime = current_.load();
  assert(runtime != nullptr && "No Runtime: create an engine::Runtime before using the engine");
  return *runtime;
}

void Runtime::WaitForWorkers() {
  impl_->workers.WaitIdle();
}

void Runtime::Run(std::int64_t maxFrames) {
  for (std::int64_t frame = 0; !quitRequested_ && (maxFrames < 0 || frame < maxFrames); ++frame) {
    Step();
  }
}

void Runtime::NotifyFocus(bool hasFocus) {
  if (hasFocus_ == hasFocus) return;
  hasFocus_ = hasFocus;
  auto& behaviours = impl_->behaviours;
  // An index, with size() reread each time, keeps the loop valid if a callback adds behaviours.
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    if (behaviours[i] != nullptr && behaviours[i]->IsActiveAndEnabled()) {
      Lifecycle::CallFocus(*behaviours[i], hasFocus);
    }
  }
}

void Runtime::NotifyWindow(WindowEvent event) {
  switch (event) {
    case WindowEvent::KeyboardFocusLost:
    case WindowEvent::KeyboardFocusGained:
      return;
    case WindowEvent::Minimized:
    case WindowEvent::Hidden:
      // Minimized followed by Hidden raises the callbacks once: both calls return early when the
      // state is unchanged.
      NotifyFocus(false);
      NotifyPause(true);
      return;
    case WindowEvent::Restored:
    case WindowEvent::Shown:
      NotifyPause(false);
      NotifyFocus(true);
      return;
  }
}

void Runtime::NotifyPause(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  auto& behaviours = impl_->behaviours;
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    if (behaviours[i] != nullptr && behaviours[i]->IsActiveAndEnabled()) {
      Lifecycle::CallPause(*behaviours[i], paused);
    }
  }
}

}  // namespace engine
