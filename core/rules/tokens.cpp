/*
 * Builds shared lists of games and writes games as compact JSON. Both writers go through
 * AppendGame, which adds to the end of a string already begun, so a list grows in one string
 * without a temporary string per game.
 */
#include "core/rules/tokens.h"

#include <charconv>

GameListPtr MakeGameList(const std::vector<TokenList>& games) {
  auto list = std::make_shared<GameList>();
  list->reserve(games.size());
  for (const TokenList& game : games) list->push_back(MakeGame(game));
  return list;
}

GameListPtr MakeGameList(std::vector<TokenList>&& games) {
  auto list = std::make_shared<GameList>();
  list->reserve(games.size());
  for (TokenList& game : games) list->push_back(MakeGame(std::move(game)));
  return list;
}

namespace {
// The longest text of a token: "-2147483648".
constexpr std::size_t MAX_TOKEN_CHARS = 11;

// Written into room for the longest tokens, then cut to what they took.
void AppendGame(std::string& out, const TokenList& game) {
  std::size_t start = out.size();
  // Room for two brackets and 12 characters a token: [3,-1] gets 2 + 2 * 12 = 26 and is cut to 6.
  out.resize(start + 2 + game.size() * (MAX_TOKEN_CHARS + 1));
  // Taken after the resize, which may move the buffer.
  char* end = out.data() + start;
  *end++ = '[';
  for (std::size_t i = 0; i < game.size(); ++i) {
    if (i > 0) *end++ = ',';
    end = std::to_chars(end, end + MAX_TOKEN_CHARS, game[i]).ptr;
  }
  *end++ = ']';
  out.resize(static_cast<std::size_t>(end - out.data()));
}
}  // namespace

std::string ToCompactJson(const TokenList& game) {
  std::string out;
  AppendGame(out, game);
  return out;
}

std::string ToCompactJson(const GameList& games) {
  std::string out = "[";
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (i > 0) out += ',';
    // A null game is written as [], so the later games keep their positions.
    AppendGame(out, games[i] ? *games[i] : TokenList{});
  }
  out += ']';
  return out;
}
