#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work for the main thread, posted from any thread and run at step 5 of the frame, in the order
// posted. Work posted while the queue is being drained runs at the next drain.
class MainThreadQueue {
 public:
  void Post(std::function<void()> fn);
  // Runs what was posted before the call; returns how many ran. Main thread only.
  std::size_t Drain();
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
};

// Posts to the current Runtime's queue; from any thread. Dropped with a log line when no
// Runtime exists.
void Post(std::function<void()> fn);

}  // namespace engine
