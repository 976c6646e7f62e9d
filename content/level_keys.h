#pragma once

#include <array>
#include <string>
#include <string_view>

// The remote configuration's keys.
namespace level_keys {

inline constexpr int LEVEL_COUNT = 3;
inline constexpr std::string_view SHOW_ADS_EVERY_N_MATCH = "showAdsEveryNMatch";
// The daily round drawn on a device without the games service: how many games a day (1 to 200),
// the date of day #1 ("YYYY-MM-DD"), the words its draw is seeded with; and for every daily
// round the most seconds a game solved at the first try may take to be marked fast.
inline constexpr std::string_view DAILY_GAMES = "Daily_games";
inline constexpr std::string_view DAILY_FIRST_DAY = "Daily_firstDay";
inline constexpr std::string_view DAILY_KEY = "Daily_key";
inline constexpr std::string_view DAILY_FAST_SECONDS = "Daily_fastSeconds";
// The game's address, which a shared daily result ends with; none: the result has no address.
inline constexpr std::string_view GAME_ADDRESS = "gameAddress";
// The per-level integers, "Level0_duration" and so on, in the order a document lists them.
inline constexpr std::array<std::string_view, 5> LEVEL_SETTINGS = {"duration", "numelements", "min",
                                                                   "max", "maxresult"};

// "Level0", "Level1", "Level2": the level's games.
inline std::string Games(int level) {
  return "Level" + std::to_string(level);
}
// "Level1_max" for (1, "max").
inline std::string Setting(int level, std::string_view name) {
  return Games(level) + "_" + std::string(name);
}

}  // namespace level_keys
