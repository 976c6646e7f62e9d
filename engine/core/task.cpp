#include <unordered_set>

#include "engine/core/runtime_internal.h"
#include "engine/log.h"

namespace engine {

namespace {
// Main thread only: task coroutines are created and resumed there.
std::unordered_set<void*>& LiveTaskFrames() {
  static std::unordered_set<void*> frames;
  return frames;
}
}  // namespace

void detail::CompleteTask(TaskStateBase& state) {
  state.done = true;
  ReportDetachedError(state);
  if (auto next = std::exchange(state.continuation, {})) next.resume();
}

void detail::ReportDetachedError(const TaskStateBase& state) {
  if (!state.detached || !state.error) return;
  try {
    std::rethrow_exception(state.error);
  } catch (const std::exception& error) {
    Log::Exception(error);
  } catch (...) {
    Log::Error("Exception: a task ended with an unknown exception");
  }
}

void detail::TrackTaskFrame(void* frameAddress) {
  LiveTaskFrames().insert(frameAddress);
}
void detail::UntrackTaskFrame(void* frameAddress) {
  LiveTaskFrames().erase(frameAddress);
}

void DestroySuspendedTasks() {
  std::vector<void*> frames(LiveTaskFrames().begin(), LiveTaskFrames().end());
  for (void* frame : frames) {
    if (LiveTaskFrames().count(frame) != 0) std::coroutine_handle<>::from_address(frame).destroy();
  }
}

void detail::ScheduleTaskResume(std::coroutine_handle<> coroutine, double seconds) {
  Runtime& runtime = Runtime::Current();
  const Time& time = runtime.GetTime();
  runtime.Internals().taskTimers.push_back(
      {coroutine, time.unscaledTime + seconds, time.frameCount});
}

void Runtime::Impl::ResumeTaskTimers(const Time& time) {
  std::vector<TaskTimer> ready;
  std::erase_if(taskTimers, [&](const TaskTimer& t) {
    if (t.frame >= time.frameCount || time.unscaledTime < t.wakeTime) return false;
    ready.push_back(t);
    return true;
  });
  for (const TaskTimer& t : ready) t.coroutine.resume();
}

void detail::SubmitWork(std::function<void()> work, std::function<void()> completion) {
  Internals().workers.Submit(std::move(work), std::move(completion));
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void()> work, std::function<void()> completion) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(work), std::move(completion)});
    ++outstanding_;
    if (threads_.size() < static_cast<std::size_t>(THREADS) &&
        static_cast<std::size_t>(outstanding_) > threads_.size()) {
      threads_.emplace_back([this] { Loop(); });
    }
  }
  wake_.notify_one();
}

void WorkerPool::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job.work();
    queue_.Post(std::move(job.completion));
    {
      std::lock_guard lock(mutex_);
      --outstanding_;
    }
    idle_.notify_all();
  }
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return outstanding_ == 0 || stopping_; });
}

}  // namespace engine
