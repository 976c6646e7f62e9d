/*
 * Replays a claimed round against its deal and throws at the first fault. CheckResult merges right
 * and wrong answers into one sequence by game, so that a single falling clock and a single running
 * score cover both. The score and the real time elapsed are compared last, since both depend on
 * the whole replay.
 */
#include "server/games/round_check.h"

#include <algorithm>
#include <string>

#include "core/rules/arrangement_solver.h"
#include "core/rules/round_score.h"

namespace games {

namespace {

// Sorted and without "=", so two token lists compare equal when they hold the same tiles, repeats
// included, in whatever order.
TokenList Tiles(const TokenList& tokens) {
  TokenList tiles;
  for (int token : tokens)
    if (token != ToToken(OPERATOR::EQUAL)) tiles.push_back(token);
  std::sort(tiles.begin(), tiles.end());
  return tiles;
}

}  // namespace

void CheckResult(const DealtGames& deal, const RoundResult& result, std::int64_t nowMs,
                 std::int64_t slackMs) {
  const std::int64_t fullTenths = std::int64_t{deal.durationSeconds} * 10;
  if (result.answers.size() > deal.games.size())
    throw ApiError(ErrorCode::BAD_RESULT, "more answers than games dealt");
  RoundScore score;
  std::int64_t lastTenths = fullTenths;
  std::size_t wrong = 0;
  std::int64_t lastAnswerTenths = ROUND_END_TENTHS;
  // Right and wrong answers share lastTenths, so calls must follow the order of play; equal times
  // pass.
  auto at = [&](std::int64_t tenths, const std::string& what) {
    if (tenths < ROUND_END_TENTHS || tenths > fullTenths)
      throw ApiError(ErrorCode::BAD_TIME, what + " has a time outside the round");
    if (tenths > lastTenths)
      throw ApiError(ErrorCode::TIME_GREW, what + " has more time left than the one before");
    lastTenths = tenths;
  };
  // One turn more than there are answers: the last takes the wrong answers on the game still
  // unsolved at the end.
  for (std::size_t game = 0; game <= result.answers.size(); ++game) {
    for (; wrong < result.wrong.size() && result.wrong[wrong].game == game; ++wrong) {
      at(result.wrong[wrong].tenths, "wrong answer " + std::to_string(wrong));
      score.Wrong();
    }
    if (game == result.answers.size()) break;
    const Answer& answer = result.answers[game];
    const std::string what = "answer " + std::to_string(game);
    if (Tiles(answer.tokens) != Tiles(deal.games[game]))
      throw ApiError(ErrorCode::NOT_THE_GAMES_TOKENS, what + " is not made of its game's tiles");
    TokenList tapped;
    for (int token : answer.tokens)
      if (token != ToToken(OPERATOR::EQUAL)) tapped.push_back(token);
    if (!ArrangementSolver::IsTrue(tapped))
      throw ApiError(ErrorCode::FALSE_EQUATION, what + " is not a true equation");
    at(answer.tenths, what);
    lastAnswerTenths = answer.tenths;
    score.Right(AnswerScore(deal.level, answer.tenths));
  }
  // The cursor stops for good at an entry whose game is already past or never reached, so
  // leftovers show here.
  if (wrong != result.wrong.size())
    throw ApiError(ErrorCode::BAD_RESULT,
                   "a wrong answer is out of order or on a game the player never reached");
  if (score.Value() != result.score)
    throw ApiError(ErrorCode::SCORE_MISMATCH, "the answers earn " + std::to_string(score.Value()) +
                                                  ", not " + std::to_string(result.score));
  // The round runs until half a second is left, or until its last game is solved; the result
  // comes after its end.
  const bool allSolved = !deal.games.empty() && result.answers.size() == deal.games.size();
  // For a 60 s round, solving the last game with 200 tenths left gives (600 - 200) * 100 = 40000
  // ms; with games unsolved it is (600 - 5) * 100 = 59500 ms.
  const std::int64_t endMs = (fullTenths - (allSolved ? lastAnswerTenths : ROUND_END_TENTHS)) * 100;
  if (nowMs - deal.dealtAtMs + slackMs < endMs)
    throw ApiError(ErrorCode::TOO_EARLY, "the round has " +
                                             std::to_string(endMs - (nowMs - deal.dealtAtMs)) +
                                             " ms left on the server's clock");
}

}  // namespace games
