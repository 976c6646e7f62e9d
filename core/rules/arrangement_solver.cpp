#include "core/rules/arrangement_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int EQUAL = ToToken(OPERATOR::EQUAL);

// The expression so far, evaluated as the play screen's evaluator does in doubles: products and
// quotients bind first and are summed left to right. `term` carries its sign, so a - b * c
// adds -(b * c): exactly what the evaluator's subtraction gives.
struct Partial {
  double sum = 0;
  double term = 0;
  int pendingOperator = 0;  // the operator before the next number; 0 before the first
};

Partial Append(Partial p, int token) {
  if (token < 0) {
    p.pendingOperator = token;
    return p;
  }
  double n = token;
  switch (static_cast<OPERATOR>(p.pendingOperator)) {
    case OPERATOR::PLUS:
      p.sum += p.term;
      p.term = n;
      break;
    case OPERATOR::MINUS:
      p.sum += p.term;
      p.term = -n;
      break;
    case OPERATOR::MULT:
      p.term *= n;
      break;
    case OPERATOR::DIV:
      p.term /= n;
      break;
    default:
      p.term = n;
      break;
  }
  p.pendingOperator = 0;
  return p;
}

// The evaluator's rule: a finite value that converts to a 32-bit integer without change.
bool Equals(double value, int result) {
  if (!std::isfinite(value)) return false;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  return std::nearbyint(value) == value && static_cast<int>(value) == result;
}

// Numbers at even places, operators at odd ones, the last place (the result) a number.
bool FitsPlace(int token, std::size_t place) {
  return place % 2 == 0 ? token >= 0 : token < 0;
}

struct Search {
  std::vector<int> left;  // the unused tiles, sorted so equal ones sit together
  TokenList order;
  std::size_t length = 0;

  bool Run(Partial p) {
    std::size_t place = order.size();
    if (place + 1 == length) {
      // The last tile is the result; it is whatever number is left.
      int result = left.front();
      if (result < 0 || !Equals(p.sum + p.term, result)) return false;
      order.push_back(result);
      return true;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
      int token = left[i];
      if ((i > 0 && left[i - 1] == token) || !FitsPlace(token, place)) continue;
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      order.push_back(token);
      if (Run(Append(p, token))) return true;
      order.pop_back();
      left.insert(left.begin() + static_cast<std::ptrdiff_t>(i), token);
    }
    return false;
  }
};

std::vector<int> WithoutEqual(std::span<const int> tokens) {
  std::vector<int> kept;
  kept.reserve(tokens.size());
  for (int t : tokens) {
    if (t != EQUAL) kept.push_back(t);
  }
  return kept;
}

}  // namespace

std::optional<TokenList> ArrangementSolver::Solve(std::span<const int> tiles,
                                                  std::span<const int> taken) {
  Search search;
  search.left = WithoutEqual(tiles);
  search.length = search.left.size();
  // An equation needs an even count: k numbers, k - 1 operators and the result.
  if (search.length < 2 || search.length % 2 != 0) return std::nullopt;
  std::sort(search.left.begin(), search.left.end());

  Partial p;
  for (int token : WithoutEqual(taken)) {
    auto it = std::find(search.left.begin(), search.left.end(), token);
    std::size_t place = search.order.size();
    if (it == search.left.end() || place + 1 >= search.length || !FitsPlace(token, place)) {
      return std::nullopt;
    }
    search.left.erase(it);
    search.order.push_back(token);
    p = Append(p, token);
  }
  if (!search.Run(p)) return std::nullopt;
  return search.order;
}

bool ArrangementSolver::IsTrue(std::span<const int> arrangement) {
  std::vector<int> tokens = WithoutEqual(arrangement);
  if (tokens.size() < 2 || tokens.size() % 2 != 0) return false;
  Partial p;
  for (std::size_t place = 0; place + 1 < tokens.size(); ++place) {
    if (!FitsPlace(tokens[place], place)) return false;
    p = Append(p, tokens[place]);
  }
  return tokens.back() >= 0 && Equals(p.sum + p.term, tokens.back());
}
