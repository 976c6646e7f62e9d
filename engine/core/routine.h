#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/task.h"

namespace engine {

// What a Routine may co_await. Waits resume at the frame step named; none resumes within the
// frame step in which it began.
struct NextFrame {};          // step 5 of the next frame
struct WaitForEndOfFrame {};  // step 8 of this frame (of the next one from step 8 on)
struct WaitForSeconds {       // step 5 once `seconds` of game (scaled) time passed
  float seconds = 0;
};
struct WaitForSecondsRealtime {  // step 5 once `seconds` of real time passed
  float seconds = 0;
};
struct WaitUntil {  // at once when true, else the first step 5 when true
  std::function<bool()> predicate;
};

namespace detail {

enum class WaitKind : std::uint8_t { NextFrame, EndOfFrame, Seconds, Realtime, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;
  std::function<bool()> predicate;
};

inline RoutineWait MakeWait(WaitKind kind, double seconds = 0,
                            std::function<bool()> predicate = {}) {
  return RoutineWait{kind, seconds, std::move(predicate)};
}

// Records where the routine being run suspended and what it waits for.
void SetRoutineWait(std::coroutine_handle<> resumePoint, RoutineWait wait);

struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() {
    return wait.kind == WaitKind::Until && (!wait.predicate || wait.predicate());
  }
  void await_suspend(std::coroutine_handle<> self) { SetRoutineWait(self, std::move(wait)); }
  void await_resume() const noexcept {}
};

}  // namespace detail

// A frame-spanning sequence owned by a Behaviour (Behaviour::StartRoutine). It may co_await the
// waits above, another Routine (which runs at once, as part of this one, until it ends) or a Task
// (polled at step 5). An exception ends the routine (and the routines awaiting it, each of which
// can catch it) and is logged through Log::Exception.
class Routine {
 public:
  struct promise_type;
  using Coroutine = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      coroutine_ = std::exchange(other.coroutine_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(coroutine_); }
  // Hands the coroutine to the scheduler.
  Coroutine Release() { return std::exchange(coroutine_, {}); }

 private:
  explicit Routine(Coroutine coroutine) : coroutine_(coroutine) {}
  void Reset() {
    if (coroutine_) std::exchange(coroutine_, {}).destroy();
  }

  Coroutine coroutine_;
};

struct Routine::promise_type {
  std::coroutine_handle<> continuation;  // the routine awaiting this one
  std::exception_ptr error;

  Routine get_return_object() { return Routine(Coroutine::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Coroutine self) noexcept {
      if (self.promise().continuation) return self.promise().continuation;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  detail::WaitAwaiter await_transform(NextFrame) {
    return {detail::MakeWait(detail::WaitKind::NextFrame)};
  }
  detail::WaitAwaiter await_transform(WaitForEndOfFrame) {
    return {detail::MakeWait(detail::WaitKind::EndOfFrame)};
  }
  detail::WaitAwaiter await_transform(WaitForSeconds w) {
    return {detail::MakeWait(detail::WaitKind::Seconds, w.seconds)};
  }
  detail::WaitAwaiter await_transform(WaitForSecondsRealtime w) {
    return {detail::MakeWait(detail::WaitKind::Realtime, w.seconds)};
  }
  detail::WaitAwaiter await_transform(WaitUntil w) {
    return {detail::MakeWait(detail::WaitKind::Until, 0, std::move(w.predicate))};
  }

  struct ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.Valid(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> self) noexcept {
      child.coroutine_.promise().continuation = self;
      return child.coroutine_;
    }
    void await_resume() {
      if (child.Valid() && child.coroutine_.promise().error) {
        std::rethrow_exception(child.coroutine_.promise().error);
      }
    }
  };
  ChildAwaiter await_transform(Routine child) { return {std::move(child)}; }

  template <class T>
  struct TaskPoll {
    detail::WaitAwaiter wait;
    std::shared_ptr<detail::TaskState<T>> state;
    bool await_ready() { return wait.await_ready(); }
    void await_suspend(std::coroutine_handle<> self) { wait.await_suspend(self); }
    T await_resume() { return detail::TaskAwaiter<T>{state}.await_resume(); }
  };
  template <class T>
  TaskPoll<T> await_transform(Task<T> task) {
    auto state = task.State();
    return {{detail::MakeWait(detail::WaitKind::Until, 0, [state] { return state->done; })}, state};
  }
};

// A started routine, for StopRoutine. Reads as running until the routine ends or is stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : id_(id) {}
  bool IsRunning() const;
  std::uint64_t Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  std::uint64_t id_ = 0;
};

}  // namespace engine
