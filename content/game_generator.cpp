/*
 * Builds new game lists for the flagged levels and saves them. Each level's bounds are read from
 * the configuration service and handed to OperationGenerator, and the result replaces the level's
 * list in Common. Saving comes once, after the last level, so an error on any level leaves the
 * files alone. Success is reported by an exception as well, so a caller has to tell the types
 * apart.
 */
#include "content/game_generator.h"

#include <array>
#include <cstdio>
#include <span>

#include "content/level_keys.h"
#include "content/operation_generator.h"
#include "content/remote_config_manager.h"
#include "content/remote_config_service.h"
#include "core/rules/common.h"

namespace {

// Used for level 0, which gets no division.
constexpr std::array<OPERATOR, 3> BABY_OPERATORS = {OPERATOR::PLUS, OPERATOR::MINUS,
                                                    OPERATOR::MULT};
constexpr std::array<OPERATOR, 4> OTHER_OPERATORS = {OPERATOR::PLUS, OPERATOR::MINUS, OPERATOR::DIV,
                                                     OPERATOR::MULT};

std::string NoGameMessage(int level, int numbers, int minValue, int maxValue, int maxResultValue,
                          double timeout) {
  char seconds[32];
  // %g drops trailing zeros: 5 seconds prints as 5, where std::to_string would give 5.000000.
  std::snprintf(seconds, sizeof seconds, "%g", timeout);
  return level_keys::Games(level) + ": no game found in " + seconds + " s under its bounds (" +
         std::to_string(numbers) + " numbers from " + std::to_string(minValue) + " to " +
         std::to_string(maxValue) + ", results up to " + std::to_string(maxResultValue) +
         "); the level files are left as they were";
}

}  // namespace

void GameGenerator::Generator(int totalOperations, double timeout,
                              const std::filesystem::path& levelsDirectory) {
  GenerateGames(totalOperations, timeout, levelsDirectory);
  throw GenerationCompleted();
}

void GameGenerator::GenerateGames(int totalOperations, double timeout,
                                  const std::filesystem::path& levelsDirectory) {
  const RemoteConfigService& config = RemoteConfigService::Instance();
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    // A level without its flag keeps the list it has in Common.
    if (!Common::GenerateGamesFlag(level)) continue;
    int numbers = config.GetInt(level_keys::Setting(level, "numelements"), 0);
    // A game has one operator between each two numbers, so 5 numbers take 4.
    int operators = config.GetInt(level_keys::Setting(level, "numelements"), 0) - 1;
    int minValue = config.GetInt(level_keys::Setting(level, "min"), 0);
    int maxValue = config.GetInt(level_keys::Setting(level, "max"), 0);
    int maxResultValue = config.GetInt(level_keys::Setting(level, "maxresult"), 0);
    // The two arrays differ in type because their sizes differ, so both are turned into spans for
    // the conditional to compile.
    std::span<const OPERATOR> available = level == 0 ? std::span<const OPERATOR>(BABY_OPERATORS)
                                                     : std::span<const OPERATOR>(OTHER_OPERATORS);
    GameListPtr games = OperationGenerator::CreateOperations(
        numbers, operators, minValue, maxValue, maxResultValue,
        std::chrono::duration<double>(timeout), totalOperations, level, available);
    // Empty lists written over good ones would leave the level unplayable.
    if (games->empty() && totalOperations > 0) {
      // Flagged levels before this one already have their new lists in Common; only the files are
      // unchanged.
      throw NoGameFound(NoGameMessage(level, numbers, minValue, maxValue, maxResultValue, timeout));
    }
    Common::GamesOfLevel(level) = std::move(games);
  }
  RemoteConfigManager::instance().SaveLevels(levelsDirectory);
}
