#pragma once

#include <string_view>

#include "core/rules/common.h"

// What a round of each game type means: one row per TYPE_OF_GAME, read by the screens, the
// boards and the bot wherever they would otherwise ask which type is playing. A new type needs
// its row here (a type without one fails to compile, round_rules.cpp) and its starter.
struct RoundRules {
  // How the players of a round meet before it starts.
  enum class Meeting {
    Alone,        // no one: the round starts at once against nobody
    RandomMatch,  // matchmaking with any player of the level
    FriendRoom,   // a room whose code the two friends share
  };
  // What the card at the round's end shows beside the player's score.
  enum class ResultCard {
    Picture,             // the timeout picture, and "Play again" beside the way out
    Opponent,            // the opponent's name and score and the winner
    OpponentAndRematch,  // those, and a rematch in the same room beside the way out
    Daily,               // the day's number, a mark per game, the rank, Share and Statistics
    None,                // no card: the first game's coach says the last word and leads on
  };
  // What the headless bot reports when the round ends.
  enum class BotReport {
    Score,             // level, games solved and score
    ScoreAndMatchEnd,  // those, and whether the player won or the opponent left
    ScoreAndDay,       // those, the day's number and the rank, or that it was practice
  };
  // The games service's boards the round's final score goes to.
  struct Boards {
    bool highScore;     // the level's high-score leaderboard
    bool totalMatches;  // the level's total-of-matches leaderboard
    bool firstMatch;    // the level's first-match achievement
    bool daily;         // the day's board of the level, and the player's daily record
    bool operator==(const Boards&) const = default;
  };

  TYPE_OF_GAME type;
  std::string_view name;
  // The hint button is built, and H shows the next tile, at the price of a wrong answer.
  bool hintsAllowed;
  // The clock counts the round down. An untimed round lasts until its games run out or the
  // player leaves, and scores every right answer as at the round's first second.
  bool timed;
  // A coach lights the next tile of a true order and says in a line what to do, step by step.
  bool coached;
  Boards boards;
  // The round's end is reported to the match (the player's timeout), which the opponent and
  // the winner are judged from.
  bool countsAsMatch;
  // The board shows the opponent's score, and the solution list is marked against theirs.
  bool opponentPanel;
  ResultCard resultCard;
  BotReport botReport;
  Meeting meeting;

  bool operator==(const RoundRules&) const = default;

  // The row of a game type. A value that is none of TYPE_OF_GAME's is logged as an error and
  // throws std::invalid_argument "RoundRules: no row for game type N".
  static const RoundRules& Of(TYPE_OF_GAME type);
  // The row of the current session's GameType.
  static const RoundRules& Current();
};
