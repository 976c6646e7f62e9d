#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace games {

// The running scores the relay carried in each match, as the REFRESHSCORE messages
// ("REFRESHSCORE:count;score") told them: a player's final score is the last one the relay
// carried for that player in that session, and nothing else. The relay hands over every text it
// carried; this reads only those. Safe from the relay's thread and the API's at once; holds the
// newest matches only.
class MatchLedger {
 public:
  static constexpr std::size_t MAX_MATCHES = 100000;

  // A text the relay carried from `player` of the session `id` named `session`.
  void Carried(std::uint64_t id, const std::string& session, std::int32_t player,
               std::string_view text);

  struct Final {
    std::int64_t score = 0;
    std::int64_t opponent = 0;  // the best last score of the others, 0 when none was carried
  };
  enum class Outcome { NOT_CARRIED, OTHER_SCORE, CLAIMED_BEFORE, CLAIMED };
  // Claims the player's final `score` once: only when it is the last one carried.
  Outcome Claim(const std::string& session, std::int32_t player, std::int64_t score, Final& final);

 private:
  struct Seat {
    std::int64_t score = 0;
    bool claimed = false;
  };
  struct Match {
    std::uint64_t id = 0;
    std::map<std::int32_t, Seat> seats;
  };

  std::mutex mutex_;
  std::unordered_map<std::string, Match> matches_;
  std::deque<std::string> order_;  // oldest first, for the bound
};

}  // namespace games
