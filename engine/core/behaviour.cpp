/*
 * Passes a behaviour's switch, routines and delayed calls on to Lifecycle and the runtime's
 * scheduler. Work is filed under the behaviour's id with a flag, true for invokes and false for
 * routines, so stopping one kind leaves the other running.
 */
#include "engine/core/runtime_internal.h"
#include "engine/log.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  // Stored before the callbacks run, so they already read the new value.
  enabled_ = value;
  if (value) {
    Lifecycle::Enable(*this);
  } else {
    Lifecycle::Disable(*this);
  }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!routine.Valid()) return {};
  // Only the object's activity counts: a disabled behaviour on an active object may start
  // routines.
  if (!gameObject().ActiveInHierarchy()) {
    Log::Error("Routine couldn't be started because the object '" + gameObject().Name() +
               "' is inactive");
    return {};
  }
  return Internals().scheduler.Start(Id(), std::move(routine), false);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  if (handle) Internals().scheduler.Stop(handle.Id());
}

void Behaviour::StopAllRoutines() {
  Internals().scheduler.StopOwned(Id(), false);
}

namespace {

// Parameters are taken by value because the coroutine outlives the call that made it. With delay 2
// and interval 0.5, fn runs at about 2, 2.5 and 3 seconds.
Routine InvokeLater(std::function<void()> fn, float delay, float interval, bool repeat) {
  co_await WaitForSeconds{delay};
  for (;;) {
    fn();
    if (!repeat) co_return;
    co_await WaitForSeconds{interval};
  }
}

}  // namespace

void Behaviour::Invoke(std::function<void()> fn, float delay) {
  Internals().scheduler.Start(Id(), InvokeLater(std::move(fn), delay, 0, false), true);
}

void Behaviour::InvokeRepeating(std::function<void()> fn, float delay, float interval) {
  Internals().scheduler.Start(Id(), InvokeLater(std::move(fn), delay, interval, true), true);
}

void Behaviour::CancelInvoke() {
  Internals().scheduler.StopOwned(Id(), true);
}

bool Behaviour::IsInvoking() const {
  return Internals().scheduler.HasOwned(Id(), true);
}

bool RoutineHandle::IsRunning() const {
  Runtime* runtime = Runtime::CurrentOrNull();
  // Id 0 is the empty handle; a handle that outlives the runtime simply reads as not running.
  return id_ != 0 && runtime != nullptr && runtime->Internals().scheduler.IsRunning(id_);
}

}  // namespace engine
