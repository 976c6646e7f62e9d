#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "services/games_service.h"

// The ranked training round being played, if any: its deal, and the answers as the play screen
// gives them. At the round's end its result goes to the games service, which checks it. Main
// thread only; one round at a time.
class RankedRound {
 public:
  static void Begin(RankedDeal deal);
  // Forgets the round: the next one starts unranked unless it is dealt.
  static void Clear();
  static bool Active() { return Current().has_value(); }
  // The dealt round's length in seconds; none without a ranked round.
  static std::optional<int> DurationSeconds();

  // A right answer: the tiles as tapped (an "=" among them is left out), the tenths left.
  static void Right(const std::vector<int>& tapped, std::int64_t tenths);
  // A wrong answer on the game of that number (the count of games solved before it).
  static void Wrong(int game, std::int64_t tenths);
  // The round is over with this score: hands the result over and forgets the round.
  static void Finish(std::int64_t score);

 private:
  struct State {
    RankedDeal deal;
    RankedResult result;
  };
  static std::optional<State>& Current();
};
