#pragma once

#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/core/cancel_token.h"
#include "engine/core/handle.h"

namespace engine {

template <class T>
class Task;

// What a task tied to an owner ends with when the owner is destroyed (or its token cancelled)
// while the task waits: its coroutine is destroyed, never resumed, and this reaches its awaiter.
class TaskCancelled : public std::runtime_error {
 public:
  TaskCancelled() : std::runtime_error("the task was cancelled: its owner is gone") {}
};

namespace detail {

struct TaskStateBase {
  bool done = false;
  bool detached = false;  // fire-and-forget: an uncaught exception is logged at completion
  std::exception_ptr error;
  std::coroutine_handle<> continuation;
  void* frame = nullptr;  // the coroutine frame while it lives
};

template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

// Marks the state done, logs the error of a detached task and resumes the awaiter (main thread).
void CompleteTask(TaskStateBase& state);
// Logs the error of a detached task; for a task that is already done when detached.
void ReportDetachedError(const TaskStateBase& state);
// Task frames still suspended when the Runtime ends are destroyed with it.
void TrackTaskFrame(void* frameAddress, std::shared_ptr<TaskStateBase> state);
void UntrackTaskFrame(void* frameAddress);
// Ties the frame to an owner object (id) or a token; see Task::TieTo.
void TieTaskFrame(void* frameAddress, ObjectId owner);
void TieTaskFrame(void* frameAddress, CancelToken token);
// A frame awaiting another task's frame takes its tie over when that one has none.
void NoteTaskAwait(void* awaiterFrame, void* awaitedFrame);
// Resumes a waiting coroutine, unless it is a task frame whose owner is gone: that one is
// destroyed and its task completes with TaskCancelled.
void ResumeTaskFrame(std::coroutine_handle<> coroutine);
// The same check for a coroutine about to be resumed by symmetric transfer: true when it was
// cancelled instead (and must not be resumed).
bool CancelIfOrphaned(std::coroutine_handle<> coroutine);
// Resumes the coroutine at step 5 of a later frame, once `seconds` of unscaled time have passed.
void ScheduleTaskResume(std::coroutine_handle<> coroutine, double seconds);
// Runs work on a worker thread, then completion on the main thread at a later step 5.
void SubmitWork(std::function<void()> work, std::function<void()> completion);

template <class T>
struct TaskPromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { state->error = std::current_exception(); }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      // Nothing of this frame may be touched once it is destroyed.
      std::shared_ptr<TaskState<T>> done = self.promise().state;
      self.destroy();
      done->done = true;
      ReportDetachedError(*done);
      std::coroutine_handle<> next = std::exchange(done->continuation, {});
      if (next && !CancelIfOrphaned(next)) return next;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
};

template <class T>
struct TaskAwaiter {
  TaskAwaiter(std::shared_ptr<TaskState<T>> awaited) : state(std::move(awaited)) {}
  TaskAwaiter(const TaskAwaiter&) = delete;
  TaskAwaiter& operator=(const TaskAwaiter&) = delete;

  std::shared_ptr<TaskState<T>> state;
  std::coroutine_handle<> suspended;  // the awaiting coroutine while it waits here

  // The awaiting frame is destroyed while it waits (its Runtime ended): a later completion of
  // the task must not resume it.
  ~TaskAwaiter() {
    if (suspended && state->continuation == suspended) state->continuation = {};
  }
  bool await_ready() const noexcept { return state->done; }
  void await_suspend(std::coroutine_handle<> awaiter) {
    assert(!state->continuation && "A task can be awaited by one awaiter only");
    state->continuation = awaiter;
    suspended = awaiter;
    NoteTaskAwait(awaiter.address(), state->frame);
  }
  T await_resume() {
    suspended = {};
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
  }
};

}  // namespace detail

// An asynchronous sequence on the main thread. It starts running when called (up to its first
// suspension) and resumes on the main thread between frames when what it awaits is ready: another
// Task, Delay, NextFrameAsync, RunOnWorker. Its result or exception goes to the one co_await on
// it; Forget() instead logs an uncaught exception through Log::Exception. Dropping a Task
// without awaiting or forgetting it lets it run on, and an exception in it goes unseen.
//
// TieTo ties a task to an owner (a behaviour's or object's handle, or a cancel token): once the
// owner is destroyed (or the token cancelled), the task is never resumed into it. Its coroutine
// is destroyed where it waits (locals unwound, as for a return) at the latest when it would next
// resume, and the task completes with TaskCancelled. The tasks it awaits take the tie over.
template <class T = void>
class Task {
 public:
  struct promise_type;

  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  bool Valid() const { return state_ != nullptr; }
  bool IsDone() const { return state_ && state_->done; }
  bool HasError() const { return state_ && state_->error != nullptr; }
  // The result of a finished task; rethrows its exception.
  decltype(auto) Get() const {
    assert(IsDone() && "Get() before the task finished");
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
  }
  // Ties the task to the owner: see above. Harmless on a finished task; returns the task.
  template <class U>
  Task& TieTo(const Handle<U>& owner) {
    if (state_ && state_->frame) detail::TieTaskFrame(state_->frame, owner.Id());
    return *this;
  }
  Task& TieTo(const CancelToken& token) {
    if (state_ && state_->frame) detail::TieTaskFrame(state_->frame, token);
    return *this;
  }
  // It ended because its owner went.
  bool IsCancelled() const;

  // Fire and forget: an exception it ends with is logged.
  void Forget() {
    if (!state_) return;
    state_->detached = true;
    if (state_->done) detail::ReportDetachedError(*state_);
  }

  detail::TaskAwaiter<T> operator co_await() const { return {state_}; }
  const std::shared_ptr<detail::TaskState<T>>& State() const { return state_; }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

namespace detail {
bool IsCancellation(const std::exception_ptr& error);
}  // namespace detail

template <class T>
bool Task<T>::IsCancelled() const {
  return state_ && state_->done && detail::IsCancellation(state_->error);
}

template <class T>
struct Task<T>::promise_type : detail::TaskPromiseBase<T> {
  promise_type() {
    void* frame = std::coroutine_handle<promise_type>::from_promise(*this).address();
    this->state->frame = frame;
    detail::TrackTaskFrame(frame, this->state);
  }
  ~promise_type() {
    this->state->frame = nullptr;
    detail::UntrackTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this).address());
  }
  Task get_return_object() { return Task(this->state); }
  template <class V>
  void return_value(V&& value) {
    this->state->value.emplace(std::forward<V>(value));
  }
};

template <>
struct Task<void>::promise_type : detail::TaskPromiseBase<void> {
  promise_type() {
    void* frame = std::coroutine_handle<promise_type>::from_promise(*this).address();
    this->state->frame = frame;
    detail::TrackTaskFrame(frame, this->state);
  }
  ~promise_type() {
    this->state->frame = nullptr;
    detail::UntrackTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this).address());
  }
  Task get_return_object() { return Task(this->state); }
  void return_void() {}
};

// A task completed from outside a coroutine: a service callback, a test. Main thread only.
template <class T = void>
class TaskSource {
 public:
  Task<T> GetTask() const { return Task<T>(state_); }
  bool IsSet() const { return state_->done; }

  template <class V = T>
  requires(!std::is_void_v<T>) void SetResult(V&& value) {
    if (state_->done) return;
    state_->value.emplace(std::forward<V>(value));
    detail::CompleteTask(*state_);
  }
  void SetResult() requires std::is_void_v<T> {
    if (!state_->done) detail::CompleteTask(*state_);
  }
  void SetException(std::exception_ptr error) {
    if (state_->done) return;
    state_->error = std::move(error);
    detail::CompleteTask(*state_);
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_ = std::make_shared<detail::TaskState<T>>();
};

// In a Task: resumes at step 5 of a later frame once `seconds` of unscaled game time passed.
inline auto Delay(double seconds) {
  struct Awaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self) { detail::ScheduleTaskResume(self, seconds); }
    void await_resume() const noexcept {}
  };
  return Awaiter{seconds};
}

// In a Task: resumes at step 5 of the next frame.
inline auto NextFrameAsync() {
  return Delay(0);
}

// Runs fn on a worker thread; the task completes on the main thread (at step 5) with fn's result
// or exception. fn must not touch engine objects.
template <class F>
auto RunOnWorker(F fn) -> Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  auto state = std::make_shared<detail::TaskState<R>>();
  // The worker writes the result before posting; the main thread reads it after the post.
  detail::SubmitWork(
      [state, fn = std::move(fn)]() mutable {
        try {
          if constexpr (std::is_void_v<R>) {
            fn();
          } else {
            state->value.emplace(fn());
          }
        } catch (...) {
          state->error = std::current_exception();
        }
      },
      [state] { detail::CompleteTask(*state); });
  return Task<R>(state);
}

}  // namespace engine
