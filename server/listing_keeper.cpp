/*
 * Hands a list of session ids to a worker thread and gathers what its refreshes report as lost.
 * One mutex guards both lists and the stop flag, but it is free during the directory call, so
 * neither Publish nor TakeMissing waits for that call. The destructor raises the flag and joins
 * the worker; a list still due is then dropped.
 */
#include "server/listing_keeper.h"

#include <utility>

namespace server {

ListingKeeper::ListingKeeper(SharedDirectory& directory)
    : directory_(directory), thread_([this] { Run(); }) {}

ListingKeeper::~ListingKeeper() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ListingKeeper::Publish(std::vector<SessionId> own) {
  {
    std::lock_guard lock(mutex_);
    due_ = std::move(own);
  }
  wake_.notify_one();
}

std::vector<SessionId> ListingKeeper::TakeMissing() {
  std::lock_guard lock(mutex_);
  return std::exchange(missing_, {});
}

void ListingKeeper::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || due_; });
    if (stop_) return;
    const std::vector<SessionId> own = std::move(*due_);
    due_.reset();
    // The due list was reset under the lock, so one published during the refresh stays due and the
    // next wait returns at once.
    lock.unlock();
    std::vector<SessionId> lost = directory_.Refresh(own);
    lock.lock();
    missing_.insert(missing_.end(), lost.begin(), lost.end());
  }
}

}  // namespace server
