/*
 * Puts one lock around the calls of a directory used by several loops, and adds what only this
 * process knows: which loop runs a session, and which seats are held for players moving between
 * loops. Claim records the loop, HomeOf finds it, Hold and Redeem carry the seat across, and
 * Withdraw clears both records.
 */
#include "server/shared_directory.h"

#include <cstdio>
#include <random>

namespace server {

namespace {

// A ticket a player cannot guess: it seats whoever brings it.
std::string NewTicket() {
  // Four parts of eight hex digits make 32 characters. Leading zeros are kept, so 0x2a becomes
  // "0000002a".
  std::random_device random;
  std::string ticket;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    ticket += part;
  }
  return ticket;
}

}  // namespace

SeatClaim SharedDirectory::Claim(const SeatRequest& request, bool webSocket, std::size_t loop) {
  std::lock_guard lock(mutex_);
  SeatClaim claim = directory_.Claim(request, webSocket);
  // Known before the lock goes: a loop that gets a seat in it at once sends the player here.
  if (claim.outcome == SeatClaim::Outcome::CREATED) homes_[claim.id] = loop;
  return claim;
}

std::optional<SessionId> SharedDirectory::Redeem(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  // Erased when redeemed, so a ticket works once. The deadline is not looked at here: a hold lasts
  // until ExpireHolds removes it.
  if (auto it = held_.find(ticket); it != held_.end()) {
    const SessionId id = it->second.id;
    held_.erase(it);
    return id;
  }
  return directory_.Redeem(ticket);
}

void SharedDirectory::UpdateFlags(const SessionListing& listing) {
  std::lock_guard lock(mutex_);
  directory_.UpdateFlags(listing);
}

void SharedDirectory::Release(SessionId id) {
  std::lock_guard lock(mutex_);
  directory_.Release(id);
}

void SharedDirectory::Withdraw(SessionId id) {
  std::lock_guard lock(mutex_);
  directory_.Withdraw(id);
  homes_.erase(id);
  std::erase_if(held_, [&](const auto& entry) { return entry.second.id == id; });
}

std::uint32_t SharedDirectory::CountWaiting(const std::string& lobby,
                                            const net::SessionProperties& properties) {
  std::lock_guard lock(mutex_);
  return directory_.CountWaiting(lobby, properties);
}

std::vector<SessionId> SharedDirectory::Refresh(const std::vector<SessionId>& own) {
  // The directory must bear a Refresh running beside its other calls, as this mutex does not keep
  // those out.
  std::lock_guard lock(refreshMutex_);
  return directory_.Refresh(own);
}

void SharedDirectory::Restore(const SessionListing& listing) {
  std::lock_guard lock(mutex_);
  directory_.Restore(listing);
}

std::optional<std::size_t> SharedDirectory::HomeOf(SessionId id) {
  std::lock_guard lock(mutex_);
  auto it = homes_.find(id);
  if (it == homes_.end()) return std::nullopt;
  return it->second;
}

std::string SharedDirectory::Hold(SessionId id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::string ticket = NewTicket();
  held_[ticket] = Held{id, now + HOLD_FOR};
  return ticket;
}

void SharedDirectory::ExpireHolds(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::erase_if(held_, [&](const auto& entry) {
    if (entry.second.until > now) return false;
    // The seat was claimed before it was held, so the directory has to get it back.
    directory_.Release(entry.second.id);
    return true;
  });
}

}  // namespace server
