#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace games {

// A seat claim: what a client shows the relay when it joins a match, so that the seat it gets
// is bound to its account and no other account may post that seat's result. The games service
// gives it to a signed-in player: "<player>.<expiry ms>.<HMAC-SHA256 in hex>", signed with the
// service's secret, which every server of the community shares through the store.
class SeatTickets {
 public:
  // How long a ticket lets its account join.
  static constexpr std::int64_t LIFETIME_MS = 10 * 60'000;

  explicit SeatTickets(std::string secret);

  std::string Issue(std::int64_t player, std::int64_t expiresAtMs) const;
  // The account of a ticket of the form Issue gives, signed with this secret and not expired
  // at `nowMs`; none for anything else.
  std::optional<std::int64_t> Verify(std::string_view ticket, std::int64_t nowMs) const;

 private:
  std::string Sign(std::string_view text) const;
  std::string secret_;
};

}  // namespace games
