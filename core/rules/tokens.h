#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The vocabulary games are written in. A token is a number (0 or more) or an operator code
// (negative); the sign is what tells them apart, so a game never holds a negative number.

enum class OPERATOR : std::int32_t {
  PLUS = -1,
  MINUS = -2,
  MULT = -3,
  DIV = -4,
  EQUAL = -9,  // not -5: the codes -5 to -8 belong to no operator
};

// The token that stands for the operator.
constexpr int ToToken(OPERATOR op) {
  return static_cast<int>(op);
}

using TokenList = std::vector<int>;
// One game: numbers and operators alternating, then EQUAL and the result. Shared, because the
// session's list and the per-level list hold the very same game, and the play screen reorders it.
using Game = std::shared_ptr<TokenList>;
using GameList = std::vector<Game>;
// A list of games, shared: the session hands out the per-level list object itself.
using GameListPtr = std::shared_ptr<GameList>;

inline Game MakeGame(TokenList tokens) {
  return std::make_shared<TokenList>(std::move(tokens));
}
GameListPtr MakeGameList(const std::vector<TokenList>& games);
GameListPtr MakeGameList(std::vector<TokenList>&& games);

// Compact JSON of one game or of a list of games: [3,-1,4,-9,7] and [[3,-1,4,-9,7]]; [] if empty.
std::string ToCompactJson(const TokenList& game);
std::string ToCompactJson(const GameList& games);
