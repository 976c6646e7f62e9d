#include "core/rules/tokens.h"

GameListPtr MakeGameList(const std::vector<TokenList>& games) {
  auto list = std::make_shared<GameList>();
  list->reserve(games.size());
  for (const TokenList& game : games) list->push_back(MakeGame(game));
  return list;
}

namespace {
void AppendGame(std::string& out, const TokenList& game) {
  out += '[';
  for (std::size_t i = 0; i < game.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(game[i]);
  }
  out += ']';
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
    AppendGame(out, games[i] ? *games[i] : TokenList{});
  }
  out += ']';
  return out;
}
