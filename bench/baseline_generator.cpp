/*
 * Builds random equations one at a time and keeps those that pass every filter. Each round draws
 * operators, then numbers, evaluates the expression, appends the equals sign and the result, and
 * tests the whole. A rejected candidate has still used its draws, so the order of draws and
 * filters decides which games a seed gives.
 */
#include "bench/baseline_generator.h"

#include <algorithm>
#include <string>

#include "content/operation_generator.h"
#include "core/rules/common.h"
#include "core/rules/equation_solver.h"
#include "core/rules/logger.h"

namespace {

bool LinearUnique(const GameList& accepted, const TokenList& candidate) {
  // Both sides are sorted copies, so token order does not count: 3 + 4 = 7 and 4 + 3 = 7 are
  // duplicates.
  TokenList key = candidate;
  std::sort(key.begin(), key.end());
  for (const Game& game : accepted) {
    TokenList other = *game;
    std::sort(other.begin(), other.end());
    if (other.size() == key.size() && other == key) return false;
  }
  return true;
}

}  // namespace

GameListPtr BaselineCreateOperations(int numNumbers, int numOperators, int minValue, int maxValue,
                                     int maxResultValue, std::chrono::duration<double> stallTimeout,
                                     int totalOperations, int level,
                                     std::span<const OPERATOR> disponibili) {
  using Clock = std::chrono::steady_clock;
  auto result = std::make_shared<GameList>();
  auto last = Clock::now();
  // Only an accepted game resets `last`, so the loop gives up after stallTimeout without one and
  // may return fewer than totalOperations.
  while (Clock::now() - last < stallTimeout && std::ssize(*result) < totalOperations) {
    Logger::Log("Creating operation number " + std::to_string(result->size()));
    TokenList ops;
    for (int i = 0; i < numOperators; ++i)
      ops.push_back(ToToken(Common::GetRandomOperator(disponibili)));
    int used = numOperators;
    int draw = numNumbers;
    if (level == 1 && OperationGenerator::ShortenForStudentLevel(ops)) {
      // Both counts drop together, to keep one number more than operators.
      --used;
      --draw;
    }
    TokenList numbers;
    for (int i = 0; i < draw; ++i) {
      numbers.push_back(
          OperationGenerator::random.Next(minValue, static_cast<std::int64_t>(maxValue) + 1));
    }
    TokenList sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) continue;
    TokenList candidate;
    // Numbers and operators alternate and the last number closes the row: 3, 5, 2 with + and -
    // give 3 + 5 - 2.
    for (int i = 0; i < used; ++i) {
      candidate.push_back(numbers[i]);
      candidate.push_back(ops[i]);
    }
    candidate.push_back(numbers.back());
    std::string text = EquationSolver::TokensToString(candidate);
    int value = EquationSolver::SolveAsText(candidate);
    Logger::Log("EquationSolver: equation solved: " + text + " = " + std::to_string(value));
    if (value < 1 || value > maxResultValue) continue;
    candidate.push_back(ToToken(OPERATOR::EQUAL));
    candidate.push_back(value);
    if (!LinearUnique(*result, candidate)) continue;
    // Keeps the non-negative tokens; the result, already appended, is among them and takes part in
    // the consecutive test.
    TokenList values;
    for (int t : candidate) {
      if (t >= 0) values.push_back(t);
    }
    if (OperationGenerator::HasConsecutiveAny(values) ||
        !OperationGenerator::ContainsPlusAndMinus(candidate) ||
        !OperationGenerator::CheckMultMax(candidate, maxResultValue)) {
      continue;
    }
    result->push_back(MakeGame(candidate));
    last = Clock::now();
  }
  return result;
}
