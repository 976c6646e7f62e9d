#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/tokens.h"

// A level file (level0.json ..) as the content tool reads it back: only its true equations.
struct LevelFile {
  std::vector<TokenList> games;  // the true equations, in file order
  std::size_t leftOut = 0;       // games that are not
  std::string firstProblem;      // why the first left-out game was, e.g. "game 3: ..."
};

// Reads the file (a regular file under the input size cap, JSON nested at most 64 deep, an array
// of arrays of 32-bit integers) and keeps the games that are true equations. Throws ConfigError
// naming the file when it can't be read or isn't a list of games.
LevelFile ReadLevelFile(const std::filesystem::path& file);
// The same for the text of a level file; `source` names it in messages.
LevelFile ParseLevelFile(std::string_view text, std::string_view source);

// Empty when the game is a true equation of the games' shape: numbers (0 or more) and operator
// codes (+ - * /) alternating with at least one operator, then "=" and a result of 1 or more
// that the expression evaluates to. Otherwise what is wrong, in a few words.
std::string GameProblem(std::span<const int> game);
