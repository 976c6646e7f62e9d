/*
 * Makes equations by trial: it draws operators and numbers, writes them as text, has
 * EquationSolver work out the value and starts over when a rule is broken. TryValuta is a separate
 * integer evaluation, used here only to refuse equations that go negative on the way. All draws
 * come from the shared Rng, so their order decides what a given seed produces.
 */
#include "content/equation_util.h"

#include <array>
#include <climits>
#include <string_view>
#include <vector>

#include "core/rules/equation_solver.h"
#include "core/rules/errors.h"

namespace {

constexpr std::string_view FREE_POOL = "+-*/";
constexpr std::string_view FREE_POOL_ZERO = "+-*";
constexpr std::string_view FORCED_POOL = "*/";
constexpr std::string_view FORCED_POOL_ZERO = "*";

char Draw(engine::Random& rng, std::string_view pool) {
  return pool[rng.Next(0, static_cast<std::int64_t>(pool.size()))];
}

}  // namespace

std::string EquationUtil::GeneraEquazione(int min, int max, int maxTentativi,
                                          bool evitaNegativiIntermedi) {
  if (max < 0) throw ArgumentOutOfRangeError("max", "max deve essere >= 0");
  // With max 0 division is left out of both pools.
  std::string_view freePool = max > 0 ? FREE_POOL : FREE_POOL_ZERO;
  std::string_view forcedPool = max > 0 ? FORCED_POOL : FORCED_POOL_ZERO;
  // Twice 1073741824 is 2147483648, one more than an int holds, so from there the limit is the
  // largest int. This keeps the cast of the value to int in range.
  const double limit = max >= 1073741824 ? 2147483647.0 : 2.0 * max;

  for (int attempt = 0; attempt < maxTentativi; ++attempt) {
    std::array<char, 3> ops{};
    // One of the three places is picked first for a times or divide, so every equation has at
    // least one.
    int forced = Rng.Next(0, 3);
    ops[forced] = Draw(Rng, forcedPool);
    for (int j = 0; j < 3; ++j) {
      if (j != forced) ops[j] = Draw(Rng, freePool);
    }
    std::array<int, 4> nums{};
    // The upper end is exclusive, hence the + 1; it is added in 64 bits because the largest int
    // would overflow.
    for (int& n : nums) n = Rng.Next(min, static_cast<std::int64_t>(max) + 1);

    bool divisionByZero = false;
    for (int j = 0; j < 3; ++j)
      divisionByZero = divisionByZero || (ops[j] == '/' && nums[j + 1] == 0);
    if (divisionByZero) continue;

    std::string text = std::to_string(nums[0]);
    for (int j = 0; j < 3; ++j) {
      text += ' ';
      text += ops[j];
      text += ' ';
      text += std::to_string(nums[j + 1]);
    }
    double value = EquationSolver::Solve(text);
    // The value != value test is true only for NaN.
    if (value < 0 || value != value || value > limit) continue;
    int checked = 0;
    if (evitaNegativiIntermedi && !TryValuta(nums, ops, true, checked)) continue;
    return text + " = " + std::to_string(static_cast<int>(value));
  }
  throw InvalidOperationError("Impossibile generare un'equazione valida con i vincoli dati.");
}

bool EquationUtil::TryValuta(std::span<const int> nums, std::span<const char> ops,
                             bool evitaNegativiIntermedi, int& result) {
  result = 0;
  if (nums.empty() || nums.size() != ops.size() + 1) return false;
  // Products and quotients are folded into the last term at once, while plus and minus start a new
  // one. For 7 * 3 - 4 + 2 the terms become 21, 4, 2, and the second loop runs 21, 17, 19.
  std::vector<int> values{nums[0]};
  std::vector<char> additive;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    char op = ops[i];
    int n = nums[i + 1];
    if (op == '*' || op == '/') {
      int& last = values.back();
      int next = 0;
      if (op == '*') {
        if (__builtin_mul_overflow(last, n, &next)) return false;
      } else {
        // INT_MIN / -1 would be 2147483648, which doesn't fit an int.
        if (n == 0 || (last == INT_MIN && n == -1)) return false;
        next = last / n;
      }
      if (evitaNegativiIntermedi && next < 0) return false;
      last = next;
    } else {
      additive.push_back(op);
      values.push_back(n);
    }
  }
  int total = values[0];
  for (std::size_t k = 0; k < additive.size(); ++k) {
    // An operator other than plus, times and divide is taken as minus.
    bool overflow = additive[k] == '+' ? __builtin_add_overflow(total, values[k + 1], &total)
                                       : __builtin_sub_overflow(total, values[k + 1], &total);
    if (overflow) return false;
    // The running total counts, not just the end: 3 - 5 + 4 is refused at -2 although it comes to
    // 2.
    if (evitaNegativiIntermedi && total < 0) return false;
  }
  result = total;
  return true;
}
