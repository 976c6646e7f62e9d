#pragma once

#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

template <class T>
class Task;

namespace detail {

struct TaskStateBase {
  bool done = false;
  bool detached = false;  // fire-and-forget: an uncaught exception is logged at completion
  std::exception_ptr error;
  std::coroutine_handle<> continuation;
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
void TrackTaskFrame(void* frameAddress);
void UntrackTaskFrame(void* frameAddress);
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
      if (next) return next;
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

template <class T>
struct Task<T>::promise_type : detail::TaskPromiseBase<T> {
  promise_type() {
    detail::TrackTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this).address());
  }
  ~promise_type() {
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
    detail::TrackTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this).address());
  }
  ~promise_type() {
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
