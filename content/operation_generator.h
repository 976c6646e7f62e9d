#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <unordered_set>

#include "core/rules/tokens.h"
#include "engine/random.h"

// Builds a list of distinct games under a level's bounds and acceptance rules.
class OperationGenerator {
 public:
  // Draws the numbers of every generation (entropy unless a run reseeds it).
  static inline engine::Random random;
  // Told after each accepted game: (level, games accepted so far, games wanted).
  static inline std::function<void(int, std::size_t, int)> onAccepted;

  // Returns when `totalOperations` games are accepted or when no game has been accepted for
  // `stallTimeout` (the clock restarts at every acceptance). Operators come from
  // Common::GetRandomOperator(disponibili), numbers from `random`. Throws
  // InvalidOperationError when there is no number to build a game from (numNumbers 0) and
  // std::invalid_argument when minValue > maxValue + 1.
  static GameListPtr CreateOperations(int numNumbers, int numOperators, int minValue, int maxValue,
                                      int maxResultValue,
                                      std::chrono::duration<double> stallTimeout,
                                      int totalOperations, int level,
                                      std::span<const OPERATOR> disponibili);

  // The student level trades one operator and one number for a times or divide: with both,
  // the first times or divide goes; with one of them, the first plus or minus goes (if any).
  // True when the game must then use one operator and one number less.
  static bool ShortenForStudentLevel(TokenList& operators);

  // A key is looked up by its tokens wherever they are, without a list of its own.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::span<const int> key) const noexcept;
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::span<const int> a, std::span<const int> b) const noexcept {
      return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
  };
  // The accepted games, each by its sorted tokens: a game and its permutations share a key.
  using GameKeys = std::unordered_set<TokenList, KeyHash, KeyEqual>;

  // False when an accepted game has the same tokens as the candidate in some order.
  static bool IsUniqueUpToPermutation(const GameKeys& generatedResults, const TokenList& gameKey);
  // Whether two values at different positions differ by exactly 1.
  static bool HasConsecutiveAny(std::span<const int> values);
  // Whether the game holds a plus and a minus, or a times, or a divide.
  static bool ContainsPlusAndMinus(std::span<const int> game);
  // Whether the product around the first times is at most maxResultValue (true with no times).
  // Throws std::invalid_argument when that times has no proper operands.
  static bool CheckMultMax(std::span<const int> tokens, int maxResultValue);
};
