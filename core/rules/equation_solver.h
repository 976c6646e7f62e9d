#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/rules/tokens.h"

// Turns tokens into their text form and back, and computes the whole-number value of an
// expression. Stateless; safe on any thread.
class EquationSolver {
 public:
  // The only value that means "no whole-number value"; a genuine -999 can't be told from it.
  static constexpr int ERROR_VALUE = -999;

  // "+", "-", "*", "/", "=" for the operator codes, decimal digits for anything else.
  static std::string TokenToSymbol(int token);
  // The inverse of TokenToSymbol. Throws std::invalid_argument for a text that is neither an
  // operator nor a decimal 32-bit integer, std::out_of_range for one beyond 32 bits.
  static int SymbolToToken(std::string_view symbol);
  // The text forms joined by single blanks: "3 + 4 * 2 = 11"; empty for an empty list.
  static std::string TokensToString(std::span<const int> tokens);
  // Splits at blanks (runs count as one) and converts each piece; white space alone gives [].
  static TokenList StringToTokens(std::string_view str);

  // The value of the tokens as an expression, or ERROR_VALUE; logs "equation solved".
  // Throws std::invalid_argument for an empty list.
  static int Solve(std::span<const int> equation);
  // The whole-number value of the text as a double, or ERROR_VALUE. An evaluation failure writes
  // "Error evaluating expression: " and the reason to standard output. Throws
  // std::invalid_argument for an empty text.
  static double Solve(std::string_view equation,
                      const std::map<std::string, double>* parameters = nullptr);

  // The text path alone, for tokens: what Solve(tokens) computes without its direct evaluation
  // and without the log line. Kept public so both paths can be compared.
  static int SolveAsText(std::span<const int> equation);
};
