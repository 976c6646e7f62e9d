/*
 * Runs coroutines across frames, each tracked by a heap record. Resume drives a coroutine until it
 * awaits something; the awaiter calls back into SetWait, which stores in the current record where
 * and when to continue. The step 5 and step 8 passes then resume the records whose wait is over.
 * Stopping a routine that is executing only marks its record dead; Finish destroys the coroutine
 * and Compact later drops the record.
 */
#include <algorithm>

#include "engine/core/runtime_internal.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

RoutineHandle RoutineScheduler::Start(ObjectId owner, Routine routine, bool isInvoke) {
  auto record = std::make_unique<RoutineRecord>();
  record->id = nextId_++;
  record->owner = owner;
  record->root = routine.Release();
  record->resumePoint = record->root;
  record->isInvoke = isInvoke;
  RoutineRecord& started = *record;
  records_.push_back(std::move(record));
  // The coroutine was created suspended, so this runs its body up to the first wait before Start
  // returns. The reference stays good if the body starts more routines, since records_ holds
  // pointers.
  Resume(started);
  // The routine may have ended at once; the handle then reads as not running.
  return RoutineHandle(started.id);
}

void RoutineScheduler::Resume(RoutineRecord& record) {
  // Resumes nest when a routine starts another; the outer record must become current again, or its
  // next wait would be stored in the wrong one.
  RoutineRecord* outer = current_;
  current_ = &record;
  record.running = true;
  ++depth_;
  // The resume point may lie in an awaited child, which on ending passes control to its parent;
  // hence the test on root below.
  record.resumePoint.resume();
  --depth_;
  record.running = false;
  current_ = outer;
  if (record.dead || record.root.done()) Finish(record);
}

void RoutineScheduler::Finish(RoutineRecord& record) {
  if (!record.root) return;
  if (record.root.done() && record.root.promise().error) {
    const GameObject* owner = nullptr;
    if (auto* component = dynamic_cast<Component*>(detail::ResolveObject(record.owner))) {
      owner = &component->gameObject();
    }
    LogCallbackException(record.isInvoke ? "an Invoke" : "a routine", owner,
                         record.root.promise().error);
  }
  // Cleared before the destroy, so a local's destructor that stops this routine finds no root and
  // returns. Awaited children are held in their parent's frame and go with it.
  std::exchange(record.root, {}).destroy();
  record.dead = true;
}

void RoutineScheduler::SetWait(std::coroutine_handle<> resumePoint, detail::RoutineWait wait) {
  if (current_ == nullptr) return;
  const Time& time = runtime_.GetTime();
  current_->resumePoint = resumePoint;
  // For the step 5 waits: one begun in frame 10 is first looked at in frame 11, even
  // WaitForSeconds{0}.
  current_->frame = time.frameCount;
  current_->endOfFramePass = endOfFramePass_;
  if (wait.kind == detail::WaitKind::Seconds) current_->wakeTime = time.time + wait.seconds;
  if (wait.kind == detail::WaitKind::Realtime) {
    current_->wakeTime = runtime_.GetClock().Now() + wait.seconds;
  }
  current_->wait = std::move(wait);
}

void RoutineScheduler::Stop(std::uint64_t id) {
  for (auto& r : records_) {
    if (r->id != id || r->dead) continue;
    r->dead = true;
    // Destroying a coroutine while it executes is undefined; a running one is finished by Resume
    // once it suspends.
    if (!r->running) Finish(*r);
  }
}

void RoutineScheduler::StopOwned(ObjectId owner, bool invokes) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    RoutineRecord& r = *records_[i];
    if (r.dead || r.owner != owner || r.isInvoke != invokes) continue;
    r.dead = true;
    if (!r.running) Finish(r);
  }
}

void RoutineScheduler::StopAll() {
  for (auto& r : records_) {
    r->dead = true;
    if (!r->running) Finish(*r);
  }
  Compact();
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
  return std::any_of(records_.begin(), records_.end(),
                     [id](const auto& r) { return r->id == id && !r->dead; });
}

bool RoutineScheduler::HasOwned(ObjectId owner, bool invokes) const {
  return std::any_of(records_.begin(), records_.end(), [&](const auto& r) {
    return !r->dead && r->owner == owner && r->isInvoke == invokes;
  });
}

void RoutineScheduler::ResumeFrameWaits() {
  const Time& time = runtime_.GetTime();
  // Routines started during the pass lie beyond this count and are left for a later one.
  std::size_t count = records_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineRecord& r = *records_[i];
    if (r.dead || r.running || r.frame >= time.frameCount) continue;
    // Before the wait is looked at: a condition may read its owner. (A routine started in
    // OnDestroy outlives the owner's stop of its routines.)
    if (detail::ResolveObject(r.owner) == nullptr) {
      Stop(r.id);
      continue;
    }
    bool ready = false;
    switch (r.wait.kind) {
      case detail::WaitKind::NextFrame:
        ready = true;
        break;
      case detail::WaitKind::EndOfFrame:
        break;
      case detail::WaitKind::Seconds:
        ready = time.time >= r.wakeTime;
        break;
      case detail::WaitKind::Realtime:
        ready = runtime_.GetClock().Now() >= r.wakeTime;
        break;
      case detail::WaitKind::Until:
        ready = !r.wait.predicate || r.wait.predicate();
        break;
    }
    if (!ready) continue;
    Resume(r);
  }
  Compact();
}

double RoutineScheduler::SecondsToNextWake() const {
  const Time& time = runtime_.GetTime();
  double soonest = 1e9;
  for (const auto& r : records_) {
    if (r->dead) continue;
    switch (r->wait.kind) {
      case detail::WaitKind::Seconds:
        if (time.timeScale <= 0) break;  // game time stands still
        // Game time turned into real time: due at 7, now 6, at scale 0.5 gives 2 seconds.
        soonest = std::min(soonest, (r->wakeTime - time.time) / time.timeScale);
        break;
      case detail::WaitKind::Realtime:
        soonest = std::min(soonest, r->wakeTime - runtime_.GetClock().Now());
        break;
      default:
        return 0;
    }
  }
  return std::max(0.0, soonest);
}

void RoutineScheduler::ResumeEndOfFrame() {
  // If the counter goes from 3 to 4, waits begun earlier carry 3 at most and resume; one begun
  // during this pass carries 4 and is held until pass 5.
  std::uint64_t pass = ++endOfFramePass_;
  std::size_t count = records_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineRecord& r = *records_[i];
    if (r.dead || r.running || r.wait.kind != detail::WaitKind::EndOfFrame) continue;
    if (r.endOfFramePass >= pass) continue;
    if (detail::ResolveObject(r.owner) == nullptr) {
      Stop(r.id);
      continue;
    }
    Resume(r);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  // While a routine runs, callers up the stack still hold references to records and index into
  // records_.
  if (depth_ > 0) return;
  std::erase_if(records_, [](const auto& r) { return r->dead && !r->root; });
}

void detail::SetRoutineWait(std::coroutine_handle<> resumePoint, RoutineWait wait) {
  Internals().scheduler.SetWait(resumePoint, std::move(wait));
}

}  // namespace engine
