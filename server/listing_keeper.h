#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/matchmaker.h"
#include "server/shared_directory.h"

namespace server {

// Refreshes one loop's listings in the directory from a thread of its own. In a shared
// directory a refresh of a few hundred sessions takes milliseconds, which the loop would
// otherwise spend holding every call it should be relaying.
class ListingKeeper {
 public:
  explicit ListingKeeper(SharedDirectory& directory);
  ~ListingKeeper();
  ListingKeeper(const ListingKeeper&) = delete;
  ListingKeeper& operator=(const ListingKeeper&) = delete;

  // The loop's sessions now, refreshed at once; a later call replaces one not yet taken.
  void Publish(std::vector<SessionId> own);
  // The sessions that the refreshes so far found the directory had lost.
  std::vector<SessionId> TakeMissing();

 private:
  void Run();

  SharedDirectory& directory_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::vector<SessionId>> due_;
  std::vector<SessionId> missing_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest stands
};

}  // namespace server
