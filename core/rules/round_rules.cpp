#include "core/rules/round_rules.h"

#include <stdexcept>
#include <string>

#include "core/rules/game_manager.h"
#include "core/rules/logger.h"

namespace {

using Meeting = RoundRules::Meeting;
using ResultCard = RoundRules::ResultCard;
using BotReport = RoundRules::BotReport;

constexpr RoundRules MATCH_ROW{
    .type = TYPE_OF_GAME::MATCH,
    .name = "match",
    .hintsAllowed = false,
    .timed = true,
    .coached = false,
    .boards = {.highScore = true, .totalMatches = true, .firstMatch = true, .daily = false},
    .countsAsMatch = true,
    .opponentPanel = true,
    .resultCard = ResultCard::Opponent,
    .botReport = BotReport::ScoreAndMatchEnd,
    .meeting = Meeting::RandomMatch,
};

constexpr RoundRules TRAIN_ROW{
    .type = TYPE_OF_GAME::TRAIN,
    .name = "training",
    .hintsAllowed = true,
    .timed = true,
    .coached = false,
    .boards = {.highScore = true, .totalMatches = false, .firstMatch = false, .daily = false},
    .countsAsMatch = false,
    .opponentPanel = false,
    .resultCard = ResultCard::Picture,
    .botReport = BotReport::Score,
    .meeting = Meeting::Alone,
};

constexpr RoundRules VS1_ROW{
    .type = TYPE_OF_GAME::VS1,
    .name = "friend match",
    .hintsAllowed = false,
    .timed = true,
    .coached = false,
    .boards = {.highScore = true, .totalMatches = true, .firstMatch = true, .daily = false},
    .countsAsMatch = true,
    .opponentPanel = true,
    .resultCard = ResultCard::OpponentAndRematch,
    .botReport = BotReport::ScoreAndMatchEnd,
    .meeting = Meeting::FriendRoom,
};

// The day's games, the same for everyone: no hints (they would make the day's scores unequal),
// and no high score either, since a day's list is not the level's.
constexpr RoundRules DAILY_ROW{
    .type = TYPE_OF_GAME::DAILY,
    .name = "daily",
    .hintsAllowed = false,
    .timed = true,
    .coached = false,
    .boards = {.highScore = false, .totalMatches = false, .firstMatch = false, .daily = true},
    .countsAsMatch = false,
    .opponentPanel = false,
    .resultCard = ResultCard::Daily,
    .botReport = BotReport::ScoreAndDay,
    .meeting = Meeting::Alone,
};

// Training without the clock, for learning: hints as in training, and nothing posted, since
// an untimed score would beat every timed one.
constexpr RoundRules PRACTICE_ROW{
    .type = TYPE_OF_GAME::PRACTICE,
    .name = "practice",
    .hintsAllowed = true,
    .timed = false,
    .coached = false,
    .boards = {.highScore = false, .totalMatches = false, .firstMatch = false, .daily = false},
    .countsAsMatch = false,
    .opponentPanel = false,
    .resultCard = ResultCard::Picture,
    .botReport = BotReport::Score,
    .meeting = Meeting::Alone,
};

// One small game on the first start, walked through tile by tile; it ends in "Main".
constexpr RoundRules FIRST_GAME_ROW{
    .type = TYPE_OF_GAME::FIRST_GAME,
    .name = "first game",
    .hintsAllowed = false,
    .timed = false,
    .coached = true,
    .boards = {.highScore = false, .totalMatches = false, .firstMatch = false, .daily = false},
    .countsAsMatch = false,
    .opponentPanel = false,
    .resultCard = ResultCard::None,
    .botReport = BotReport::Score,
    .meeting = Meeting::Alone,
};

}  // namespace

// No default: a game type added without its row here is a compile error, whatever the flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
const RoundRules& RoundRules::Of(TYPE_OF_GAME type) {
  switch (type) {
    case TYPE_OF_GAME::MATCH:
      return MATCH_ROW;
    case TYPE_OF_GAME::TRAIN:
      return TRAIN_ROW;
    case TYPE_OF_GAME::VS1:
      return VS1_ROW;
    case TYPE_OF_GAME::DAILY:
      return DAILY_ROW;
    case TYPE_OF_GAME::PRACTICE:
      return PRACTICE_ROW;
    case TYPE_OF_GAME::FIRST_GAME:
      return FIRST_GAME_ROW;
  }
  // A value cast from an int that names no game type: never the match path by default.
  std::string message =
      "RoundRules: no row for game type " + std::to_string(static_cast<int>(type));
  Logger::LogError(message);
  throw std::invalid_argument(message);
}
#pragma GCC diagnostic pop

const RoundRules& RoundRules::Current() {
  return Of(GameManager::Instance().GameType);
}
