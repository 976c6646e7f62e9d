#pragma once

#include <array>
#include <string>
#include <string_view>

// The remote configuration's keys.
namespace level_keys {

inline constexpr int LEVEL_COUNT = 3;
inline constexpr std::string_view SHOW_ADS_EVERY_N_MATCH = "showAdsEveryNMatch";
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
