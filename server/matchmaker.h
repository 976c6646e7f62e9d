#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "net/types.h"

namespace server {

using SessionId = std::uint64_t;

// What matchmaking knows of a session. Several servers may one day share one directory, so a
// listing is all the directory holds: sessions themselves stay with the server that runs them.
struct SessionListing {
  SessionId id = 0;
  std::string name;
  std::string lobby;
  net::SessionProperties properties;
  std::uint32_t capacity = 0;
  std::uint32_t players = 0;
  bool open = true;
  bool visible = true;

  bool HasSeat() const { return players < capacity; }
};

// The directory of sessions that matchmaking searches.
class Matchmaker {
 public:
  virtual ~Matchmaker() = default;

  // A session to join for a start without a name: open, visible, of the lobby, with exactly
  // these properties and a free seat; the oldest such one.
  virtual std::optional<SessionId> FindMatch(const std::string& lobby,
                                             const net::SessionProperties& properties) = 0;
  // The session of that name in the lobby, whatever its state.
  virtual std::optional<SessionListing> FindNamed(const std::string& lobby,
                                                  const std::string& name) = 0;
  // Adds or replaces a listing.
  virtual void Publish(const SessionListing& listing) = 0;
  virtual void Withdraw(SessionId id) = 0;
  // Players waiting in open, visible sessions with a free seat of the lobby whose properties
  // include these (a session may carry more).
  virtual std::uint32_t CountWaiting(const std::string& lobby,
                                     const net::SessionProperties& properties) = 0;
};

// The directory of one server process, in memory.
class LocalMatchmaker final : public Matchmaker {
 public:
  std::optional<SessionId> FindMatch(const std::string& lobby,
                                     const net::SessionProperties& properties) override;
  std::optional<SessionListing> FindNamed(const std::string& lobby,
                                          const std::string& name) override;
  void Publish(const SessionListing& listing) override;
  void Withdraw(SessionId id) override;
  std::uint32_t CountWaiting(const std::string& lobby,
                             const net::SessionProperties& properties) override;

 private:
  std::map<SessionId, SessionListing> listings_;  // ordered by id, so the oldest comes first
};

}  // namespace server
