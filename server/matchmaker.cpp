/*
 * Keeps session listings in listings_ and answers each search by scanning them in the container's
 * order. Publish and Withdraw change the entries; the other methods only read them. FindMatch and
 * CountWaiting share the test in Waits, while FindNamed skips it.
 */
#include "server/matchmaker.h"

#include <algorithm>

namespace server {

namespace {

bool Waits(const SessionListing& listing, const std::string& lobby) {
  return listing.lobby == lobby && listing.open && listing.visible && listing.HasSeat();
}

bool Includes(const net::SessionProperties& all, const net::SessionProperties& some) {
  // True when `some` is empty, so a count asked with no properties takes in every waiting session
  // of the lobby.
  return std::all_of(some.begin(), some.end(), [&](const auto& entry) {
    auto it = all.find(entry.first);
    return it != all.end() && it->second == entry.second;
  });
}

}  // namespace

std::optional<SessionId> LocalMatchmaker::FindMatch(const std::string& lobby,
                                                    const net::SessionProperties& properties) {
  for (const auto& [id, listing] : listings_) {
    // Equality, not Includes: a listing with one property more than the request is counted by
    // CountWaiting but not matched here.
    if (Waits(listing, lobby) && listing.properties == properties) return id;
  }
  return std::nullopt;
}

std::optional<SessionListing> LocalMatchmaker::FindNamed(const std::string& lobby,
                                                         const std::string& name) {
  for (const auto& [id, listing] : listings_) {
    // Full, closed and hidden sessions are returned too, so the caller must check the copy it
    // gets.
    if (listing.lobby == lobby && listing.name == name) return listing;
  }
  return std::nullopt;
}

void LocalMatchmaker::Publish(const SessionListing& listing) {
  listings_[listing.id] = listing;
}

void LocalMatchmaker::Withdraw(SessionId id) {
  listings_.erase(id);
}

std::uint32_t LocalMatchmaker::CountWaiting(const std::string& lobby,
                                            const net::SessionProperties& properties) {
  std::uint32_t count = 0;
  for (const auto& [id, listing] : listings_) {
    // Sums players, not sessions: two matching sessions with 1 and 3 players give 4.
    if (Waits(listing, lobby) && Includes(listing.properties, properties)) count += listing.players;
  }
  return count;
}

}  // namespace server
