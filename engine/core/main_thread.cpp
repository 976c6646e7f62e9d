/*
 * Hands work from any thread to the main one through two vectors. Post appends to pending_ under
 * the lock; Drain swaps that batch into running_ and runs it unlocked, so a job may itself Post
 * without deadlocking or disturbing the loop.
 */
#include "engine/core/main_thread.h"

#include "engine/core/runtime.h"
#include "engine/log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(fn));
}

std::size_t MainThreadQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    running_.swap(pending_);
  }
  std::size_t count = running_.size();
  for (auto& fn : running_) {
    try {
      // An empty function is skipped but still counted.
      if (fn) fn();
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }
  running_.clear();  // keeps its capacity: no allocation in an idle frame
  return count;
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void Post(std::function<void()> fn) {
  if (Runtime* runtime = Runtime::CurrentOrNull()) {
    runtime->Queue().Post(std::move(fn));
  } else {
    Log::Warning("Post without a Runtime: the work is dropped");
  }
}

}  // namespace engine
