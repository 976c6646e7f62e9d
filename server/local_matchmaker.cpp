/*
 * Seats players from a map of session listings that lives in this object. A claim joins a listing,
 * creates one or reports it full; releases lower its player count until the session is withdrawn.
 * The map has no lock, so calls on one object must not overlap.
 */
#include "server/local_matchmaker.h"

#include <algorithm>

namespace server {

namespace {

bool Waits(const SessionListing& listing, const std::string& lobby) {
  return listing.lobby == lobby && listing.open && listing.visible && listing.HasSeat();
}

// True when every entry of `some` is in `all` with the same value; an empty `some` fits any
// listing.
bool Includes(const net::SessionProperties& all, const net::SessionProperties& some) {
  return std::all_of(some.begin(), some.end(), [&](const auto& entry) {
    auto it = all.find(entry.first);
    return it != all.end() && it->second == entry.second;
  });
}

}  // namespace

SeatClaim LocalMatchmaker::Claim(const SeatRequest& request, bool) {
  SeatClaim claim;
  SessionListing* found = nullptr;
  // By name, a closed or full listing still matches, so that it is told apart from a name nobody
  // uses. Without a name only a waiting listing fits, and its properties must be equal, not merely
  // include those asked for.
  for (auto& [id, listing] : listings_) {
    if (request.byName
            ? listing.lobby == request.lobby && listing.name == request.name
            : Waits(listing, request.lobby) && listing.properties == request.properties) {
      found = &listing;
      break;
    }
  }
  if (found && request.byName && (!found->open || !found->HasSeat())) {
    claim.outcome = SeatClaim::Outcome::FULL;
    claim.id = found->id;
    claim.name = found->name;
    return claim;
  }
  if (found) {
    ++found->players;
    claim.outcome = SeatClaim::Outcome::JOINED;
    claim.id = found->id;
    return claim;
  }
  if (!request.mayCreate) return claim;
  SessionListing& made = listings_[nextId_];
  // The key above reads nextId_ before this step raises it: the first session is 1, the next 2,
  // and a withdrawn id is not given out again.
  made.id = nextId_++;
  made.name = request.name;
  made.lobby = request.lobby;
  made.properties = request.properties;
  made.capacity = request.capacity;
  made.players = 1;
  claim.outcome = SeatClaim::Outcome::CREATED;
  claim.id = made.id;
  return claim;
}

std::optional<SessionId> LocalMatchmaker::Redeem(const std::string&) {
  return std::nullopt;  // one server seats every player itself: it issues no tickets
}

// Copies the two flags alone; the player count stays with Claim and Release.
void LocalMatchmaker::UpdateFlags(const SessionListing& listing) {
  auto it = listings_.find(listing.id);
  if (it == listings_.end()) return;
  it->second.open = listing.open;
  it->second.visible = listing.visible;
}

void LocalMatchmaker::Release(SessionId id) {
  auto it = listings_.find(id);
  // An unknown id is ignored, and the count stops at zero if a seat is released twice.
  if (it != listings_.end() && it->second.players > 0) --it->second.players;
}

void LocalMatchmaker::Withdraw(SessionId id) {
  listings_.erase(id);
}

std::uint32_t LocalMatchmaker::CountWaiting(const std::string& lobby,
                                            const net::SessionProperties& properties) {
  std::uint32_t count = 0;
  for (const auto& [id, listing] : listings_) {
    // Adds players, not sessions: two matching sessions with one player each count as 2.
    if (Waits(listing, lobby) && Includes(listing.properties, properties)) count += listing.players;
  }
  return count;
}

// This process's own directory never loses a listing.
std::vector<SessionId> LocalMatchmaker::Refresh(const std::vector<SessionId>&) {
  return {};
}

void LocalMatchmaker::Restore(const SessionListing&) {}

}  // namespace server
