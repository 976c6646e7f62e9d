#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/rules/tokens.h"
#include "server/games/errors.h"

namespace games {

// A right answer as the player tapped it: the game's tiles in order, the result last, without
// the "=" (one given is ignored), and the whole tenths of a second left on the clock then.
struct Answer {
  TokenList tokens;
  std::int64_t tenths = 0;
};

// A wrong answer: the game it was given on (counted from 0 in the dealt order, so it comes
// after the right answers to the games before it) and the tenths left then.
struct WrongAnswer {
  std::size_t game = 0;
  std::int64_t tenths = 0;
};

struct RoundResult {
  std::vector<Answer> answers;
  std::vector<WrongAnswer> wrong;
  std::int64_t score = 0;
};

struct DealtGames {
  int level = 0;
  std::vector<TokenList> games;
  int durationSeconds = 0;
  std::int64_t dealtAtMs = 0;
};

// The round's end by the play screen's clock: it stops with at most half a second left.
inline constexpr std::int64_t ROUND_END_TENTHS = 5;

// Checks a result against its deal: answer i solves game i with exactly its tiles as a true
// equation, wrong answers fall on a game the player had reached, the tenths left never grow
// and stay within the round, the server's clock has reached the round's end (less `slackMs`:
// a round cannot end sooner in real time than its clock says), and the claimed score is what
// the answers earn. Throws ApiError with the first fault found.
void CheckResult(const DealtGames& deal, const RoundResult& result, std::int64_t nowMs,
                 std::int64_t slackMs);

}  // namespace games
