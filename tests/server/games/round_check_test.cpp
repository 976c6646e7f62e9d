// The checks a ranked round's result passes before anything of it is stored.
#include "server/games/round_check.h"

#include <string>

#include <gtest/gtest.h>

#include "core/rules/round_score.h"

namespace {

using games::Answer;
using games::ErrorCode;
using games::RoundResult;
using games::WrongAnswer;

// Two games of level 1 (multiplier 3), dealt at 0 for a 60 s round: 3 + 4 = 7 and 7 / 2 * 4 = 14.
games::DealtGames Deal() {
  return games::DealtGames{1, {{3, -1, 4, -9, 7}, {7, -4, 2, -3, 4, -9, 14}}, 60, 0};
}
constexpr std::int64_t AFTER_END_MS = 60'000;

// The code CheckResult refuses with, or none.
std::optional<ErrorCode> Refusal(const RoundResult& result, std::int64_t nowMs = AFTER_END_MS,
                                 std::int64_t slackMs = 0) {
  try {
    games::CheckResult(Deal(), result, nowMs, slackMs);
    return std::nullopt;
  } catch (const games::ApiError& error) {
    return error.Code();
  }
}

TEST(RoundCheck, AcceptsTrueAnswersWithTheScoreTheyEarn) {
  // 3 × 500 + 1 = 1501, penalty 300; a wrong answer leaves 1201; 3 × 400 + 1 = 1201 more.
  RoundResult result{{{{4, -1, 3, 7}, 500}, {{7, -4, 2, -3, 4, -9, 14}, 400}}, {{1, 450}}, 2402};
  EXPECT_EQ(Refusal(result), std::nullopt);
  // An empty round scores 0, and a wrong answer before the first right one costs nothing.
  EXPECT_EQ(Refusal(RoundResult{{}, {{0, 300}}, 0}), std::nullopt);
}

TEST(RoundCheck, RefusesEachForgeryWithItsCode) {
  struct Case {
    const char* what;
    RoundResult result;
    std::int64_t nowMs;
    ErrorCode code;
  };
  const Case cases[] = {
      {"a false equation",
       {{{{3, -1, 7, 4}, 500}}, {}, 1501},
       AFTER_END_MS,
       ErrorCode::FALSE_EQUATION},
      {"another game's tiles",
       {{{{2, -1, 5, 7}, 500}}, {}, 1501},
       AFTER_END_MS,
       ErrorCode::NOT_THE_GAMES_TOKENS},
      {"a tile left out",
       {{{{3, -1, 4}, 500}}, {}, 1501},
       AFTER_END_MS,
       ErrorCode::NOT_THE_GAMES_TOKENS},
      {"time that grows",
       {{{{3, -1, 4, 7}, 500}, {{7, -4, 2, -3, 4, 14}, 501}}, {}, 3005},
       AFTER_END_MS,
       ErrorCode::TIME_GREW},
      {"a wrong answer later than the next right one",
       {{{{3, -1, 4, 7}, 500}}, {{0, 400}}, 1501},
       AFTER_END_MS,
       ErrorCode::TIME_GREW},
      {"more time than the round has",
       {{{{3, -1, 4, 7}, 601}}, {}, 1804},
       AFTER_END_MS,
       ErrorCode::BAD_TIME},
      {"an answer after the time-out",
       {{{{3, -1, 4, 7}, 4}}, {}, 13},
       AFTER_END_MS,
       ErrorCode::BAD_TIME},
      {"a wrong answer on a game not reached",
       {{{{3, -1, 4, 7}, 500}}, {{2, 400}}, 1501},
       AFTER_END_MS,
       ErrorCode::BAD_RESULT},
      {"more answers than games",
       {{{{3, -1, 4, 7}, 500}, {{3, -1, 4, 7}, 400}, {{3, -1, 4, 7}, 300}}, {}, 0},
       AFTER_END_MS,
       ErrorCode::BAD_RESULT},
      {"a score the answers do not earn",
       {{{{3, -1, 4, 7}, 500}}, {}, 1502},
       AFTER_END_MS,
       ErrorCode::SCORE_MISMATCH},
      {"the penalty left out",
       {{{{3, -1, 4, 7}, 500}}, {{1, 450}}, 1501},
       AFTER_END_MS,
       ErrorCode::SCORE_MISMATCH},
      // The round ends at 0.5 s left: 59.5 s after the deal by the server's clock.
      {"a result before the round's end",
       {{{{3, -1, 4, 7}, 500}}, {}, 1501},
       59'499,
       ErrorCode::TOO_EARLY},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.result, c.nowMs), c.code) << c.what;
}

TEST(RoundCheck, ARoundWithEveryGameSolvedEndsAtItsLastAnswer) {
  // Both games solved with 40 s left: the round ended 20 s after the deal.
  const RoundResult result{{{{3, -1, 4, 7}, 500}, {{7, -4, 2, -3, 4, -9, 14}, 400}}, {}, 2702};
  EXPECT_EQ(Refusal(result, 20'000), std::nullopt);
  EXPECT_EQ(Refusal(result, 19'999), ErrorCode::TOO_EARLY);
  // With a game left, the round runs to its time-out.
  EXPECT_EQ(Refusal(RoundResult{{{{3, -1, 4, 7}, 500}}, {}, 1501}, 20'000), ErrorCode::TOO_EARLY);
}

TEST(RoundCheck, TheSlackMovesTheEarliestEnd) {
  const RoundResult result{{{{3, -1, 4, 7}, 500}}, {}, 1501};
  EXPECT_EQ(Refusal(result, 59'500), std::nullopt);
  EXPECT_EQ(Refusal(result, 58'500, 1000), std::nullopt);
  EXPECT_EQ(Refusal(result, 58'499, 1000), ErrorCode::TOO_EARLY);
}

TEST(RoundScore, CountsAsThePlayScreenDoes) {
  // A right answer 12.34 s into a 60 s round at level 2: 10 × 476 + 1.
  EXPECT_EQ(AnswerScore(2, 476), 4761);
  EXPECT_EQ(AnswerScore(1, 5), 16);
  EXPECT_EQ(AnswerScore(0, 5), 6);
  EXPECT_EQ(AnswerScore(7, 5), 6);
  // 35 points set the penalty to 7; it repeats until the score would reach 0, then is skipped.
  RoundScore score;
  score.Right(35);
  for (int i = 0; i < 4; ++i) score.Wrong();
  EXPECT_EQ(score.Value(), 7);
  score.Wrong();
  EXPECT_EQ(score.Value(), 7);
}

}  // namespace
