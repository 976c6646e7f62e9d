#pragma once

#include <mutex>

#include "server/matchmaker.h"

namespace server {

// One directory for every loop of the relay: each call is made under one lock, so a loop matches
// against the sessions of all of them and a listing changes whole.
class SharedDirectory final : public Matchmaker {
 public:
  explicit SharedDirectory(Matchmaker& directory) : directory_(directory) {}

  std::optional<SessionId> FindMatch(const std::string& lobby,
                                     const net::SessionProperties& properties) override {
    std::lock_guard lock(mutex_);
    return directory_.FindMatch(lobby, properties);
  }
  std::optional<SessionListing> FindNamed(const std::string& lobby,
                                          const std::string& name) override {
    std::lock_guard lock(mutex_);
    return directory_.FindNamed(lobby, name);
  }
  void Publish(const SessionListing& listing) override {
    std::lock_guard lock(mutex_);
    directory_.Publish(listing);
  }
  void Withdraw(SessionId id) override {
    std::lock_guard lock(mutex_);
    directory_.Withdraw(id);
  }
  std::uint32_t CountWaiting(const std::string& lobby,
                             const net::SessionProperties& properties) override {
    std::lock_guard lock(mutex_);
    return directory_.CountWaiting(lobby, properties);
  }

 private:
  Matchmaker& directory_;
  std::mutex mutex_;
};

}  // namespace server
