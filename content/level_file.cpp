/*
 * Sorts the games of a level file into true equations, which are kept, and the rest, which are
 * only counted. Each game is checked for its shape first and solved only when the shape holds. One
 * bad game doesn't stop the reading, but text that isn't a list of games does.
 */
#include "content/level_file.h"

#include "content/config_document.h"
#include "core/rules/equation_solver.h"
#include "engine/file.h"

namespace {

bool IsOperator(int token) {
  return token == ToToken(OPERATOR::PLUS) || token == ToToken(OPERATOR::MINUS) ||
         token == ToToken(OPERATOR::MULT) || token == ToToken(OPERATOR::DIV);
}

}  // namespace

std::string GameProblem(std::span<const int> game) {
  if (game.size() < 5) return "too short for an equation";
  // The last two tokens are "=" and the result: 3 + 4 = 7 has five tokens, so `equal` is 3 and the
  // expression is the first three.
  const std::size_t equal = game.size() - 2;
  if (game[equal] != ToToken(OPERATOR::EQUAL)) return "\"=\" is not just before the result";
  std::span<const int> expression = game.first(equal);
  // Numbers sit at even indexes and operators at odd ones, so an expression that ends with a
  // number has an odd length.
  if (expression.size() % 2 == 0) return "numbers and operators don't alternate";
  for (std::size_t i = 0; i < expression.size(); ++i) {
    bool wanted = i % 2 == 0 ? expression[i] >= 0 : IsOperator(expression[i]);
    if (!wanted) {
      return "numbers and operators don't alternate (token " + std::to_string(i + 1) + " is " +
             std::to_string(expression[i]) + ")";
    }
  }
  const int result = game.back();
  if (result < 1) return "the result " + std::to_string(result) + " is below 1";
  int value = EquationSolver::Solve(expression);
  if (value != result) {
    return "not true: " + EquationSolver::TokensToString(expression) + " is " +
           (value == EquationSolver::ERROR_VALUE ? std::string("no whole number")
                                                 : std::to_string(value)) +
           ", not " + std::to_string(result);
  }
  return {};
}

LevelFile ParseLevelFile(std::string_view text, std::string_view source) {
  LevelFile level;
  std::vector<TokenList> games = ParseGameList(text, source);
  for (std::size_t i = 0; i < games.size(); ++i) {
    std::string problem = GameProblem(games[i]);
    if (problem.empty()) {
      level.games.push_back(std::move(games[i]));
      continue;
    }
    // The count is compared before it is raised, so only the first problem is kept; its game
    // number counts the kept games too.
    if (level.leftOut++ == 0) level.firstProblem = "game " + std::to_string(i + 1) + ": " + problem;
  }
  return level;
}

LevelFile ReadLevelFile(const std::filesystem::path& file) {
  std::string text;
  try {
    text = engine::ReadInputFile(file);
  } catch (const std::runtime_error& error) {
    throw ConfigError(error.what());
  }
  return ParseLevelFile(text, file.string());
}
