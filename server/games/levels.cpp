/*
 * Turns the configuration document into each level's games and round length. ReadLevelLists takes
 * the levels one by one and keeps the games whose tokens IsGameShape accepts. A faulty level or
 * game is left out with a note in the problems text, and the rest still load.
 */
#include "server/games/levels.h"

#include <nlohmann/json.hpp>

namespace games {

// The place decides what a token must be: 3 + 4 = 7 has numbers at 0, 2 and 4, an operator at 1
// and "=" at 3. Whether the equation is true is not checked.
bool IsGameShape(const TokenList& game) {
  if (game.size() < 5 || game.size() % 2 == 0 || game.size() > 41) return false;
  if (game[game.size() - 2] != ToToken(OPERATOR::EQUAL)) return false;
  for (std::size_t i = 0; i + 2 < game.size(); ++i) {
    const int token = game[i];
    const bool operatorPlace = i % 2 == 1;
    if (operatorPlace ? token >= 0 || token < ToToken(OPERATOR::DIV) : token < 0) return false;
  }
  return game.back() >= 0;
}

LevelLists ReadLevelLists(std::string_view document, std::string& problems) {
  LevelLists lists;
  const nlohmann::json root = nlohmann::json::parse(document, nullptr, false);
  if (!root.is_object()) {
    problems = "the configuration document is not a JSON object";
    return lists;
  }
  for (int level = 0; level < 3; ++level) {
    const std::string key = "Level" + std::to_string(level);
    const auto list = root.find(key);
    const auto duration = root.find(key + "_duration");
    if (list == root.end() || !list->is_array() || duration == root.end() ||
        !duration->is_number_integer() || duration->get<long long>() <= 0 ||
        duration->get<long long>() > 3600) {
      problems += key + ": no list or duration; ";
      continue;
    }
    std::vector<TokenList> games;
    std::size_t skipped = 0;
    for (const nlohmann::json& game : *list) {
      TokenList tokens;
      bool ok = game.is_array();
      // Iterating a JSON scalar would visit it as one element, so a game that is not an array gets
      // an empty one here.
      for (const nlohmann::json& token : ok ? game : nlohmann::json::array()) {
        if (!token.is_number_integer() || token.get<long long>() < -9 ||
            token.get<long long>() > 1000000) {
          ok = false;
          break;
        }
        tokens.push_back(token.get<int>());
      }
      if (ok && IsGameShape(tokens))
        games.push_back(std::move(tokens));
      else
        ++skipped;
    }
    if (skipped > 0)
      problems += key + ": " + std::to_string(skipped) + " malformed games left out; ";
    lists.games[static_cast<std::size_t>(level)] = std::move(games);
    lists.durationSeconds[static_cast<std::size_t>(level)] = duration->get<int>();
  }
  return lists;
}

}  // namespace games
