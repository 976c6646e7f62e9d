#pragma once

#include <map>

#include "server/matchmaker.h"

namespace server {

// The directory of one server process, in memory: the default, and all a server alone needs.
class LocalMatchmaker final : public Matchmaker {
 public:
  SeatClaim Claim(const SeatRequest& request, bool webSocket) override;
  std::optional<SessionId> Redeem(const std::string& ticket) override;
  void UpdateFlags(const SessionListing& listing) override;
  void Release(SessionId id) override;
  void Withdraw(SessionId id) override;
  std::uint32_t CountWaiting(const std::string& lobby,
                             const net::SessionProperties& properties) override;
  std::vector<SessionId> Refresh(const std::vector<SessionId>& own) override;
  void Restore(const SessionListing& listing) override;

 private:
  std::map<SessionId, SessionListing> listings_;  // ordered by id, so the oldest comes first
  SessionId nextId_ = 1;
};

}  // namespace server
