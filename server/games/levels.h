#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/rules/tokens.h"

namespace games {

// The games the server deals from and each level's round length: "Level0".."Level2" and
// "Level0_duration".. of the configuration document that /config serves.
struct LevelLists {
  std::array<std::vector<TokenList>, 3> games;
  std::array<int, 3> durationSeconds{};

  bool Has(int level) const {
    return level >= 0 && level < 3 && !games[static_cast<std::size_t>(level)].empty() &&
           durationSeconds[static_cast<std::size_t>(level)] > 0;
  }
};

// The lists of the document; a level whose list or duration is missing is left empty, a game
// that is not numbers and operators alternating, then "=" and the result, is left out, and
// `problems` says what was.
LevelLists ReadLevelLists(std::string_view document, std::string& problems);

// A game is numbers and operators alternating, ending with "=" and a number.
bool IsGameShape(const TokenList& game);

}  // namespace games
