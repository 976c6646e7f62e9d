#pragma once

#include <iosfwd>
#include <optional>

#include "app/options.h"
#include "core/rules/common.h"

// How the bot's round went.
struct BotResult {
  int level = 0;
  int solved = 0;
  int score = 0;
  // A match's end as this device saw it; none in training.
  struct Match {
    int opponentScore = 0;
    bool won = false;
    bool opponentLeft = false;
    // Against a shared games service, the result cannot count: its final score never reached
    // the relay, or the service refused it.
    bool notRanked = false;
  };
  std::optional<Match> match;
  // A daily round: the day's number, and its rank when it was ranked or that it was practice.
  struct Day {
    int number = 1;
    std::optional<int> rank;
    bool practice = false;
  };
  std::optional<Day> day;
};

// Starts the bot with the first scene: it goes from the splash through the menus into a round
// of the options' mode and level, taps a true arrangement of each game (a wrong one with the
// options' share), and quits once the round's end has led back to "Select". `result` is set
// then; it outlives the run.
void StartBot(const AppOptions& options, std::optional<BotResult>& result);

// The kind of round the bot's --mode plays.
TYPE_OF_GAME BotRound(const AppOptions& options);

// The bot's one line on `out` ("level 2, games solved 7, score 12345" style; a match adds
// "opponent 9876, winner you" or "winner opponent", ", opponent left" when it went and
// ", not ranked" when its result cannot count; a daily
// round "level 1, day 24, games solved 7, score 123" with ", rank 2" when ranked or ", practice"
// for a later round of the same day) and exit code 0, or a line on `err` and 1 when no round was
// finished or no game of it was solved.
int ReportBot(const std::optional<BotResult>& result, std::ostream& out, std::ostream& err);
