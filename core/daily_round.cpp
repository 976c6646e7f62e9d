/*
 * Keeps the one daily round of the process in a single static State. Begin opens it, Right and
 * Wrong add to it, and Finish turns it into an outcome and hands the result to the daily service,
 * whose answer fills in the standing later. Calls to Right, Wrong or Finish with no round in play
 * do nothing.
 */
#include "core/daily_round.h"

#include <algorithm>
#include <cmath>

namespace {

struct State {
  std::optional<DailyRoundResult> playing;
  std::optional<float> lastLeftMs;  // the clock at the last right answer
  int wrongTries = 0;               // on the game in play
  std::optional<DailyRound::Outcome> ended;
  int changes = 0;
  // Grows with each round begun, so a late answer of an earlier round's service is dropped.
  int round = 0;
};

State& Current() {
  static State state;
  return state;
}

}  // namespace

void DailyRound::Begin(DailyDeal deal) {
  State& state = Current();
  int round = state.round + 1;
  state = State{};
  state.round = round;
  state.playing.emplace();
  state.playing->deal = std::move(deal);
  ++state.changes;
}

void DailyRound::Clear() {
  State& state = Current();
  // The round number survives the reset and moves on, so an answer still under way for the
  // forgotten round no longer matches.
  int round = state.round + 1;
  int changes = state.changes + 1;
  state = State{};
  state.round = round;
  state.changes = changes;
}

bool DailyRound::Active() {
  return Current().playing.has_value();
}

// Points into the state, so it must not be kept across Begin, Finish or Clear: Finish moves the
// deal from the playing round to the ended one.
const DailyDeal* DailyRound::Deal() {
  const State& state = Current();
  if (state.playing) return &state.playing->deal;
  if (state.ended) return &state.ended->result.deal;
  return nullptr;
}

void DailyRound::Right(float leftMs, float fullMs) {
  State& state = Current();
  if (!state.playing) return;
  // The first game is timed from the full clock, later ones from the previous right answer. From
  // 90000 down to 83450 ms is 6550 ms, stored as 65 tenths.
  float before = state.lastLeftMs.value_or(fullMs);
  // Whole tenths, as the clock shows them: never less than none.
  auto tenths = static_cast<std::int64_t>(std::floor(std::max(0.0f, before - leftMs) / 100));
  state.playing->solved.push_back({tenths, state.wrongTries});
  state.lastLeftMs = leftMs;
  state.wrongTries = 0;
}

void DailyRound::Wrong() {
  State& state = Current();
  if (state.playing) ++state.wrongTries;
}

void DailyRound::Finish(std::int64_t score) {
  State& state = Current();
  if (!state.playing) return;
  state.playing->score = score;
  // The outcome is in place before the service is called, so even an answer given during that call
  // finds it. Dropping the playing round makes a second Finish return early.
  state.ended = Outcome{std::move(*state.playing), false, std::nullopt};
  state.playing.reset();
  ++state.changes;
  int round = state.round;
  DailyService::Current().Finish(state.ended->result,
                                 [round](std::optional<DailyStanding> standing) {
                                   State& now = Current();
                                   if (now.round != round || !now.ended) return;
                                   now.ended->answered = true;
                                   now.ended->standing = std::move(standing);
                                   ++now.changes;
                                 });
}

const std::optional<DailyRound::Outcome>& DailyRound::Ended() {
  return Current().ended;
}

int DailyRound::Changes() {
  return Current().changes;
}
