#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/matchmaker.h"

namespace server {

// The directory (the process's own or the one several servers share) as every loop of the relay
// uses it: each call under one lock. The directory hands out the session ids and a session lives
// on the loop that created it; this knows which, so a loop that got a seat in another loop's
// session sends the player there (Move) with a ticket that holds the seat.
class SharedDirectory {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a seat held for a player on its way to another loop waits for it.
  static constexpr std::chrono::seconds HOLD_FOR{10};

  explicit SharedDirectory(Matchmaker& directory) : directory_(directory) {}

  // The directory's Claim; a session it creates lives on `loop`.
  SeatClaim Claim(const SeatRequest& request, bool webSocket, std::size_t loop);
  // The session whose seat the ticket holds: one held here for a player moving between loops
  // (Hold), else one the directory held for a player another server sent here.
  std::optional<SessionId> Redeem(const std::string& ticket);
  void UpdateFlags(const SessionListing& listing);
  void Release(SessionId id);
  // Also forgets the session's loop and the seats held in it.
  void Withdraw(SessionId id);
  std::uint32_t CountWaiting(const std::string& lobby, const net::SessionProperties& properties);
  // Not under the lock of the other calls: a refresh takes milliseconds in a shared directory,
  // and the loops' starts must not wait on it.
  std::vector<SessionId> Refresh(const std::vector<SessionId>& own);
  void Restore(const SessionListing& listing);

  // The loop that runs session `id`; none when no loop of this process does.
  std::optional<std::size_t> HomeOf(SessionId id);
  // Holds a seat already claimed in `id` for the player moving to its loop: the ticket it
  // brings there.
  std::string Hold(SessionId id, Clock::time_point now);
  // Gives back the seats held for players that never came.
  void ExpireHolds(Clock::time_point now);

 private:
  struct Held {
    SessionId id = 0;
    Clock::time_point until;
  };

  Matchmaker& directory_;
  std::mutex mutex_;
  std::mutex refreshMutex_;  // one refresh at a time, of whichever loop
  std::unordered_map<SessionId, std::size_t> homes_;
  std::unordered_map<std::string, Held> held_;
};

}  // namespace server
