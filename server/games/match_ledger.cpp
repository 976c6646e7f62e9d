#include "server/games/match_ledger.h"

#include <algorithm>
#include <charconv>

namespace games {

namespace {

constexpr std::string_view REFRESH = "REFRESHSCORE:";

// The score of "REFRESHSCORE:count;score", or none for any other text.
std::optional<std::int64_t> RefreshedScore(std::string_view text) {
  if (text.substr(0, REFRESH.size()) != REFRESH) return std::nullopt;
  text.remove_prefix(REFRESH.size());
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  auto whole = [](std::string_view digits, std::int64_t& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
  };
  std::int64_t count = 0, score = 0;
  if (!whole(text.substr(0, semicolon), count) || !whole(text.substr(semicolon + 1), score))
    return std::nullopt;
  if (count < 0 || score < 0) return std::nullopt;
  return score;
}

}  // namespace

void MatchLedger::Carried(std::uint64_t id, const std::string& session, std::int32_t player,
                          std::string_view text) {
  const std::optional<std::int64_t> score = RefreshedScore(text);
  if (!score) return;
  std::lock_guard lock(mutex_);
  auto [it, made] = matches_.try_emplace(session);
  if (made) {
    order_.push_back(session);
    if (order_.size() > MAX_MATCHES) {
      matches_.erase(order_.front());
      order_.pop_front();
    }
  }
  Match& match = it->second;
  // A later session under the same name (a friend room's code) starts afresh.
  if (match.id != id) match = Match{id, {}};
  Seat& seat = match.seats[player];
  if (!seat.claimed) seat.score = *score;
}

MatchLedger::Outcome MatchLedger::Claim(const std::string& session, std::int32_t player,
                                        std::int64_t score, Final& final) {
  std::lock_guard lock(mutex_);
  const auto match = matches_.find(session);
  if (match == matches_.end()) return Outcome::NOT_CARRIED;
  const auto seat = match->second.seats.find(player);
  if (seat == match->second.seats.end()) return Outcome::NOT_CARRIED;
  if (seat->second.claimed) return Outcome::CLAIMED_BEFORE;
  if (seat->second.score != score) return Outcome::OTHER_SCORE;
  seat->second.claimed = true;
  final = Final{score, 0};
  for (const auto& [other, otherSeat] : match->second.seats)
    if (other != player) final.opponent = std::max(final.opponent, otherSeat.score);
  return Outcome::CLAIMED;
}

}  // namespace games
