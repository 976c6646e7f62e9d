#pragma once

#include <optional>
#include <span>

#include "core/rules/tokens.h"

// Finds an order of a game's tiles that is a true equation: number, operator, ..., number, and
// the result last, as the play screen checks it (real division, only a whole final value
// counts). Serves the hint, the script's solve verb and the bot. Stateless.
class ArrangementSolver {
 public:
  // An order of all `tiles` (numbers and operators; an EQUAL among them is ignored) that starts
  // with `taken` (the tokens picked so far, EQUAL ignored) and is true; nothing when there is
  // none. The answer holds no EQUAL: the result is the last token.
  static std::optional<TokenList> Solve(std::span<const int> tiles,
                                        std::span<const int> taken = {});
  // Whether the tokens (without EQUAL) read as a true equation with the result last.
  static bool IsTrue(std::span<const int> arrangement);
};
