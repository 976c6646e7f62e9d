#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/daily_draw.h"
#include "core/rules/daily_stats.h"

// The day's round as it was dealt: the UTC day it belongs to (whenever it ends), its number,
// the games in the order to play them, and what its result is worth.
struct DailyDeal {
  daily::Day day = 0;
  int dayNumber = 1;
  int level = 0;
  std::vector<std::vector<int>> games;
  // Dealt by the shared games service: the result enters the day's board. A round drawn on
  // this device alone is "not ranked".
  bool ranked = false;
  // The day's attempt at this level was made already: this round counts for nothing.
  bool practice = false;
  std::int64_t round = 0;   // the service's round id; 0 for a round drawn here
  int durationSeconds = 0;  // the round's length as the service dealt it; 0: the level's own
};

// One solved game of a daily round: the tenths of a second it took, and the wrong answers
// given on it first.
struct DailyGame {
  std::int64_t tenths = 0;
  int wrongTries = 0;
};

// What the player did in a daily round.
struct DailyRoundResult {
  DailyDeal deal;
  std::vector<DailyGame> solved;
  std::int64_t score = 0;
};

// One row of the day's board.
struct DailyBoardRow {
  int rank = 0;
  std::string name;
  std::int64_t score = 0;
};

// Where the round stands among the day's: the rank when it is ranked, the day's best ten, the
// rows around the player's, yesterday's final best ten.
struct DailyStanding {
  std::optional<int> rank;
  std::vector<DailyBoardRow> top;
  std::vector<DailyBoardRow> around;
  std::vector<DailyBoardRow> yesterday;
};

// The player's daily record in figures.
using DailyStats = daily::Stats;

// Deals the day's round and keeps the record of daily rounds: on this device alone, or on the
// shared games service. Completions run on the main thread, on this call or a later frame.
class DailyService {
 public:
  virtual ~DailyService() = default;

  // The day's round of the level.
  virtual void Deal(int level, daily::Day today, std::function<void(DailyDeal)> done) = 0;
  // Records the round's result (a practice round counts for nothing) and answers where it
  // stands, or none when nobody ranks it.
  virtual void Finish(const DailyRoundResult& result,
                      std::function<void(std::optional<DailyStanding>)> done) = 0;
  // The record as of today.
  virtual void Stats(daily::Day today, std::function<void(DailyStats)> done) = 0;
  // The day's board of the level, or none when there is no shared service to ask.
  virtual void Board(int level, daily::Day today,
                     std::function<void(std::optional<DailyStanding>)> done) = 0;

  // The service the game uses; a local one without a record file until the program sets one.
  static DailyService& Current();
  static void SetCurrent(std::shared_ptr<DailyService> service);

  // Today's UTC day by the system clock, or the day set for a test run (tallino --today).
  static daily::Day Today();
  static void SetToday(std::optional<daily::Day> day);
  // The day set for a test run, if any: a shared service is told it.
  static std::optional<daily::Day> SetDay();
};
