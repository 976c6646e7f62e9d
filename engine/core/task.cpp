/*
 * Tracks each live Task coroutine frame by address, so that a waiting one can be resumed, tied to
 * an owner or cancelled, and runs the timers and worker threads that tasks wait on. Waiting frames
 * are resumed through ResumeTaskFrame or checked with CancelIfOrphaned, which destroy a frame
 * whose owner is gone instead of running it. Completing a task resumes its awaiter, so one call
 * can run or end a whole chain of frames. Code that walks the frame map therefore copies addresses
 * first and looks them up again.
 */
#include <cstdint>
#include <unordered_map>

#include "engine/core/runtime_internal.h"
#include "engine/log.h"

namespace engine {

namespace {

enum class FrameWait : std::uint8_t { Unknown, Timer, Task };

// A live task frame: its state (for cancelling) and what it is tied to.
struct FrameRecord {
  std::weak_ptr<detail::TaskStateBase> state;
  ObjectId owner;
  CancelToken token;
  FrameWait wait = FrameWait::Unknown;  // where it is suspended, when an engine awaiter knows
  void* awaiting = nullptr;             // the task frame it waits for, if any
};

// Main thread only: task coroutines are created and resumed there.
std::unordered_map<void*, FrameRecord>& LiveTaskFrames() {
  static std::unordered_map<void*, FrameRecord> frames;
  return frames;
}

bool Orphaned(const FrameRecord& record) {
  if (record.token.IsCancelled()) return true;
  // Serial 0 means no owner was tied, so an untied frame doesn't count as orphaned.
  return record.owner.serial != 0 && detail::ResolveObject(record.owner) == nullptr;
}

// Destroys the suspended frame and completes its task with TaskCancelled, which resumes (or
// cancels) its awaiter in turn.
void CancelFrame(void* frame) {
  auto it = LiveTaskFrames().find(frame);
  if (it == LiveTaskFrames().end()) return;
  // Locked before destroy(), which drops the promise's own reference to the state and, through its
  // destructor, erases the record that `it` points to.
  std::shared_ptr<detail::TaskStateBase> state = it->second.state.lock();
  std::coroutine_handle<>::from_address(frame).destroy();
  if (state == nullptr || state->done) return;
  state->error = std::make_exception_ptr(TaskCancelled());
  detail::CompleteTask(*state);
}

void NoteWait(void* frame, FrameWait wait) {
  auto it = LiveTaskFrames().find(frame);
  if (it != LiveTaskFrames().end()) it->second.wait = wait;
}

}  // namespace

void detail::CompleteTask(TaskStateBase& state) {
  state.done = true;
  ReportDetachedError(state);
  // The continuation is cleared before it is resumed, so this state no longer refers to a frame
  // that may end during the call.
  if (auto next = std::exchange(state.continuation, {})) ResumeTaskFrame(next);
}

bool detail::IsCancellation(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const TaskCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

void detail::ReportDetachedError(const TaskStateBase& state) {
  if (!state.detached || !state.error) return;
  try {
    std::rethrow_exception(state.error);
  } catch (const TaskCancelled&) {
    // Its owner went: an expected end, not a fault.
  } catch (const std::exception& error) {
    Log::Exception(error);
  } catch (...) {
    Log::Error("Exception: a task ended with an unknown exception");
  }
}

void detail::TrackTaskFrame(void* frameAddress, std::shared_ptr<TaskStateBase> state) {
  LiveTaskFrames()[frameAddress] = FrameRecord{state, {}, {}, FrameWait::Unknown};
}
void detail::UntrackTaskFrame(void* frameAddress) {
  LiveTaskFrames().erase(frameAddress);
}

namespace {

// Ties the frame, and the untied frames it waits for down the chain.
template <class Tie>
void TieChain(void* frame, Tie tie) {
  // If A waits for B and B for C, tying A ties all three. The walk stops at a waited-for frame
  // that already has an owner or token; the first frame is tied regardless.
  auto& frames = LiveTaskFrames();
  for (auto it = frames.find(frame); it != frames.end();) {
    tie(it->second);
    void* next = it->second.awaiting;
    it = next != nullptr ? frames.find(next) : frames.end();
    if (it != frames.end() && (it->second.owner.serial != 0 || it->second.token)) break;
  }
}

}  // namespace

void detail::TieTaskFrame(void* frameAddress, ObjectId owner) {
  TieChain(frameAddress, [owner](FrameRecord& r) { r.owner = owner; });
}

void detail::TieTaskFrame(void* frameAddress, CancelToken token) {
  TieChain(frameAddress, [&token](FrameRecord& r) { r.token = token; });
}

void detail::NoteTaskAwait(void* awaiterFrame, void* awaitedFrame) {
  auto& frames = LiveTaskFrames();
  auto awaiter = frames.find(awaiterFrame);
  if (awaiter == frames.end()) return;
  awaiter->second.wait = FrameWait::Task;
  awaiter->second.awaiting = awaitedFrame;
  // A task without a coroutine, such as one from TaskSource or RunOnWorker, has a null frame. The
  // awaiter is still marked as waiting, so it can be cancelled there.
  auto awaited = awaitedFrame != nullptr ? frames.find(awaitedFrame) : frames.end();
  if (awaited == frames.end()) return;
  FrameRecord& child = awaited->second;
  if (child.owner.serial == 0 && !child.token) {
    child.owner = awaiter->second.owner;
    child.token = awaiter->second.token;
  }
}

bool detail::CancelIfOrphaned(std::coroutine_handle<> coroutine) {
  auto it = LiveTaskFrames().find(coroutine.address());
  if (it == LiveTaskFrames().end()) return false;
  if (!Orphaned(it->second)) {
    // The frame is about to run, so its old wait no longer holds. Left set, it would let
    // CancelOrphanedTasks destroy the frame at a point where no engine awaiter holds it.
    it->second.wait = FrameWait::Unknown;
    it->second.awaiting = nullptr;
    return false;
  }
  CancelFrame(coroutine.address());
  return true;
}

void detail::ResumeTaskFrame(std::coroutine_handle<> coroutine) {
  if (!CancelIfOrphaned(coroutine)) coroutine.resume();
}

void DestroySuspendedTasks() {
  std::vector<void*> frames;
  for (const auto& [frame, record] : LiveTaskFrames()) frames.push_back(frame);
  for (void* frame : frames) {
    // Destroying one frame may destroy others, so each address is checked again. The tasks aren't
    // completed, so their awaiters aren't resumed.
    if (LiveTaskFrames().count(frame) != 0) std::coroutine_handle<>::from_address(frame).destroy();
  }
}

void Runtime::Impl::CancelOrphanedTasks() {
  std::vector<void*> orphans;
  for (const auto& [frame, record] : LiveTaskFrames()) {
    // Only where an engine awaiter holds the frame can it be destroyed before it would resume.
    if (record.wait != FrameWait::Unknown && Orphaned(record)) orphans.push_back(frame);
  }
  for (void* frame : orphans) {
    // A cancel runs awaiters, which may end or start frames: look again.
    auto it = LiveTaskFrames().find(frame);
    if (it == LiveTaskFrames().end() || it->second.wait == FrameWait::Unknown ||
        !Orphaned(it->second)) {
      continue;
    }
    // The timer has to go before the frame does, or ResumeTaskTimers would later use the handle of
    // a destroyed coroutine.
    std::erase_if(taskTimers,
                  [frame](const TaskTimer& t) { return t.coroutine.address() == frame; });
    CancelFrame(frame);
  }
}

void detail::ScheduleTaskResume(std::coroutine_handle<> coroutine, double seconds) {
  Runtime& runtime = Runtime::Current();
  const Time& time = runtime.GetTime();
  runtime.Internals().taskTimers.push_back(
      {coroutine, time.unscaledTime + seconds, time.frameCount});
  NoteWait(coroutine.address(), FrameWait::Timer);
}

void Runtime::Impl::ResumeTaskTimers(const Time& time) {
  std::vector<TaskTimer> ready;
  std::erase_if(taskTimers, [&](const TaskTimer& t) {
    // The frame test keeps Delay(0) from resuming at once: asked in frame 10 at time 5.0, it is
    // due by time immediately but waits for frame 11.
    if (t.frame >= time.frameCount || time.unscaledTime < t.wakeTime) return false;
    ready.push_back(t);
    return true;
  });
  // Resumed only after the erase has finished, because a resumed task may add a timer to
  // taskTimers.
  for (const TaskTimer& t : ready) detail::ResumeTaskFrame(t.coroutine);
}

double Runtime::Impl::SecondsToNextWake(Runtime& runtime) {
  if (runtime.Queue().Pending() > 0 || workers.Busy()) return 0;
  double soonest = scheduler.SecondsToNextWake();
  for (const TaskTimer& t : taskTimers) {
    // A timer due at 12.5 when the time is 12.0 gives 0.5; an overdue one goes negative and is
    // raised to 0 below.
    soonest = std::min(soonest, t.wakeTime - runtime.GetTime().unscaledTime);
  }
  return std::max(0.0, soonest);
}

void detail::SubmitWork(std::function<void()> work, std::function<void()> completion) {
  Internals().workers.Submit(std::move(work), std::move(completion));
}

WorkerPool::~WorkerPool() {
  {
    // Jobs not yet started are dropped along with their completions. A running job finishes and
    // still posts, so queue_ must accept posts until the last join.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void()> work, std::function<void()> completion) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page without threads does the work at once; the completion still comes from the queue,
  // between frames, as it does natively.
  work();
  queue_.Post(std::move(completion));
  return;
#endif
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(work), std::move(completion)});
    ++outstanding_;
    // outstanding_ counts queued and running jobs. With one idle thread a new job makes it 1 and
    // starts none; a second job while the first runs makes it 2 and adds a thread, up to THREADS.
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
    // Runs without the lock, so others can submit and take jobs meanwhile. The work must not
    // throw: an exception leaving a thread's function ends the program, which is why RunOnWorker
    // catches its own.
    job.work();
    // Posted before the count drops, so when WaitIdle sees zero the completions of finished jobs
    // are already in the queue.
    queue_.Post(std::move(job.completion));
    {
      std::lock_guard lock(mutex_);
      --outstanding_;
    }
    idle_.notify_all();
  }
}

bool WorkerPool::Busy() {
  std::lock_guard lock(mutex_);
  return outstanding_ > 0;
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  // Dropped jobs don't lower outstanding_, so stopping_ has to satisfy the wait as well.
  idle_.wait(lock, [this] { return outstanding_ == 0 || stopping_; });
}

}  // namespace engine
