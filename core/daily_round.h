#pragma once

#include <cstdint>
#include <optional>

#include "services/daily_service.h"

// The daily round being played, if any: its deal, the time and the wrong answers of each game
// as the play screen gives them, and at its end the result and where it stands. Main thread
// only; one round at a time.
class DailyRound {
 public:
  // What the round came to: the result at once, the standing when the service answers.
  struct Outcome {
    DailyRoundResult result;
    bool answered = false;  // the service has answered (with a standing or none)
    std::optional<DailyStanding> standing;
  };

  static void Begin(DailyDeal deal);
  // Forgets the round and its outcome.
  static void Clear();
  static bool Active();
  static const DailyDeal* Deal();

  // A right answer with `leftMs` of the round's `fullMs` left on the clock.
  static void Right(float leftMs, float fullMs);
  // A wrong answer on the game in play.
  static void Wrong();
  // The round is over with this score: the daily service records it and answers its standing.
  static void Finish(std::int64_t score);

  // The last round's outcome, once it has ended; `Changes` grows with each change of it.
  static const std::optional<Outcome>& Ended();
  static int Changes();
};
