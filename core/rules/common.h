#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/rules/tokens.h"
#include "engine/random.h"

// PRACTICE is training without the clock; FIRST_GAME the coached game of a first start.
enum class TYPE_OF_GAME { MATCH = 0, TRAIN = 1, VS1 = 2, DAILY = 3, PRACTICE = 4, FIRST_GAME = 5 };

enum class LOG_CATEGORY { LOG = 0 };
enum class LOG_ACTION { START = 0, CUSTOM = 1 };
enum class LOG_LABEL { SPLASH = 0, QUICKGAME = 1, TRAIN = 2, MATCH = 3 };

// Values shared by the whole game; created on first use, they live until the process ends and
// survive every scene change. Main thread only.
class Common {
 public:
  static constexpr int NUMBER_OF_SOLUTION_START = 29;

  static constexpr std::string_view SCENE_MAIN = "Main";
  static constexpr std::string_view SCENE_SELECT = "Select";
  static constexpr std::string_view SCENE_GAME = "Game";
  static constexpr std::string_view SCENE_MULTIPLAYER = "Multiplayer";
  static constexpr std::string_view SCENE_HELP = "Help";
  static constexpr std::string_view SCENE_PLAYERINFO = "PlayerInfo";
  static constexpr std::string_view SCENE_STATISTICS = "Statistics";

  // The games of each level, replaced whole by the remote configuration or the generator.
  static inline GameListPtr games0 = std::make_shared<GameList>();
  static inline GameListPtr games1 = std::make_shared<GameList>();
  static inline GameListPtr games2 = std::make_shared<GameList>();

  // When true, the next screen that opens skips its ripple transition.
  static inline bool skipRipple = false;
  // When one is true, the generator rebuilds that level's list.
  static inline bool generateGamesLevel0 = false;
  static inline bool generateGamesLevel1 = false;
  static inline bool generateGamesLevel2 = false;

  // The process's shared generator; only GetRandomOperator draws from it.
  static inline engine::Random rnd;
  // Seeds the generators that ShuffleArray creates (entropy unless a run reseeds it).
  static inline engine::Random shuffleSeeds;
  // A run with a fixed seed (tallino --seed) draws the same games every time: it replaces the
  // clock's ticks the session seeds its shuffle with.
  static inline std::optional<std::uint64_t> fixedSeed;

  // Level 2 gives games2, level 1 games1, any other value games0.
  static GameListPtr& GamesOfLevel(int level);
  // The level's generation flag, chosen the same way.
  static bool& GenerateGamesFlag(int level);

  // The token as the player sees it: ":" for division, digits for a number.
  static std::string ConvertItem(int item);
  // The token as the screens draw it: the signs of arithmetic, × and ÷, where ConvertItem
  // (and what the keyboard types, the files and the scripts) has * and :.
  static std::string DisplayItem(int item);

  // Any of the five operators, EQUAL included, with the same chance.
  static OPERATOR GetRandomOperator();
  // One of the given operators, each position with the same chance. Throws std::invalid_argument
  // "Devi passare almeno un operatore" when there is none.
  static OPERATOR GetRandomOperator(std::span<const OPERATOR> disponibili);

  // Fisher-Yates from the end, with a newly created generator.
  static void ShuffleArray(TokenList& ar);

  // The friend room's code; absent until the first code is made.
  static const std::optional<std::string>& RoomCode() { return roomCode; }
  // A code that is not empty is padded on the left with 0 to at least 3 characters (7 becomes
  // 007); an empty or absent one is stored as it is.
  static void SetRoomCode(std::optional<std::string> code);
  // A new room code of exactly roomCodeLength digits (1 to 9): a random draw plus the seconds
  // since midnight UTC, so two codes made at once rarely meet.
  static std::string GetUniqueId(int roomCodeLength);

 private:
  static inline std::optional<std::string> roomCode;
};
