/*
 * Collects the answers of one dealt round in a single static slot and posts them when the round
 * ends. Begin fills the slot; while it is empty the recording calls and Finish return at once, so
 * they may also be called in an unranked round.
 */
#include "services/ranked_round.h"

#include "core/rules/tokens.h"
#include "services/gpg_manager.h"

std::optional<RankedRound::State>& RankedRound::Current() {
  static std::optional<State> state;
  return state;
}

void RankedRound::Begin(RankedDeal deal) {
  // Read before the deal is moved into the state below.
  const std::int64_t round = deal.round;
  Current() = State{std::move(deal), RankedResult{round, {}, {}, 0}};
}

void RankedRound::Clear() {
  Current().reset();
}

std::optional<int> RankedRound::DurationSeconds() {
  if (!Current()) return std::nullopt;
  return Current()->deal.durationSeconds;
}

void RankedRound::Right(const std::vector<int>& tapped, std::int64_t tenths) {
  if (!Current()) return;
  std::vector<int> tokens;
  for (int token : tapped)
    if (token != ToToken(OPERATOR::EQUAL)) tokens.push_back(token);
  Current()->result.answers.push_back({std::move(tokens), tenths});
}

void RankedRound::Wrong(int game, std::int64_t tenths) {
  if (!Current()) return;
  Current()->result.wrong.push_back({game, tenths});
}

void RankedRound::Finish(std::int64_t score) {
  if (!Current()) return;
  RankedResult result = std::move(Current()->result);
  // Emptied before posting, so a second Finish posts nothing.
  Current().reset();
  result.score = score;
  GPGManager::Instance().PostRoundResult(result);
}
