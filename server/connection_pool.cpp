/*
 * Runs queued connection jobs on threads that start on demand and then stay until shutdown, which
 * lets them empty the queue before it joins them.
 */
#include "server/connection_pool.h"

namespace server {

ConnectionPool::ConnectionPool(std::size_t cap) : cap_(cap) {}

ConnectionPool::~ConnectionPool() {
  shutdown();
}

void ConnectionPool::enqueue(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(fn));
  // A woken thread counts as idle until it holds the lock again, so the queue's length is
  // compared: one idle thread and two jobs start another thread.
  if (idle_ < jobs_.size() && threads_.size() < cap_) {
    threads_.emplace_back([this] { Work(); });
  } else {
    wake_.notify_one();
  }
}

void ConnectionPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ConnectionPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    // Connections already accepted are served before the threads end.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace server
