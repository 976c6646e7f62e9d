/*
 * Evaluates arithmetic given as tokens or as text, and converts between the two forms. Solve on
 * tokens computes a plain alternation of numbers and operators directly in doubles; other lists go
 * through TokensToString and the text evaluator. A value found on either path passes through
 * WholeValue, which makes it an int or ERROR_VALUE, and evaluation failures are written to
 * standard output instead of being thrown to the caller. The token overload finally puts result
 * and tokens into one array, from which WriteSolvedLine builds the log line.
 */
#include "core/rules/equation_solver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/rules/logger.h"
#include "core/rules/text_evaluator.h"

namespace {

constexpr std::string_view EVALUATION_ERROR = "Error evaluating expression: ";

// Carries the reason from WholeValue to its two callers, which both catch it, report it and go on
// with ERROR_VALUE.
class EvaluationError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

void ReportEvaluationError(std::string_view reason) {
  std::string line;
  line.reserve(EVALUATION_ERROR.size() + reason.size() + 1);
  // The line is put together first so that a single write hands it over whole.
  line.append(EVALUATION_ERROR).append(reason).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// The evaluator's value as a whole number: rounded to the nearest integer (ties to even) to see
// whether it fits 32 bits, then ERROR_VALUE unless it was whole already.
int WholeValue(double value) {
  // Inside the 32-bit range the truncation tells a whole value as well as the rounding does.
  if (value >= -2147483648.0 && value <= 2147483647.0) {
    // The range test has to come first, because converting a double that doesn't fit an int is
    // undefined. NaN fails both comparisons and so reaches the isfinite test below. For 2.5 the
    // truncation gives 2, which differs, so the answer is ERROR_VALUE.
    auto whole = static_cast<int>(value);
    return value == whole ? whole : EquationSolver::ERROR_VALUE;
  }
  if (!std::isfinite(value)) {
    throw EvaluationError(std::isnan(value) ? "the value is not a number"
                                            : "the value is infinite (a division by zero?)");
  }
  // Finite values outside the range get here. 2147483647.4 rounds to 2147483647, which fits but
  // isn't equal, so it gives ERROR_VALUE without a message; 2147483648.0 throws.
  double rounded = std::nearbyint(value);
  if (rounded < -2147483648.0 || rounded > 2147483647.0) {
    throw EvaluationError("the value is beyond the 32-bit integer range");
  }
  auto whole = static_cast<int>(rounded);
  return value == static_cast<double>(whole) ? whole : EquationSolver::ERROR_VALUE;
}

// Does for the direct path what the text overload of Solve does for itself, so both report a
// failure in the same way.
int WholeValueOrReport(double value) {
  try {
    return WholeValue(value);
  } catch (const EvaluationError& error) {
    ReportEvaluationError(error.what());
    return EquationSolver::ERROR_VALUE;
  }
}

// IsPlainExpression does arithmetic on these codes, so a change to them must stop the build.
static_assert(ToToken(OPERATOR::PLUS) == -1 && ToToken(OPERATOR::MINUS) == -2 &&
              ToToken(OPERATOR::MULT) == -3 && ToToken(OPERATOR::DIV) == -4);

// Whether the list is number (operator number)*, the only shape the direct evaluation takes.
bool IsPlainExpression(std::span<const int> tokens) {
  // An empty list has an even size and is refused here, which keeps back() below valid.
  if (tokens.size() % 2 == 0) return false;
  // The unsigned cast tests both ends at once: -1 to -4 become 0 to 3, "=" (-9) becomes 8, and a
  // token of 0 or more turns negative and wraps to a huge number.
  for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
    // The four operators are the codes -1 to -4.
    if (tokens[i] < 0 || static_cast<unsigned>(-1 - tokens[i + 1]) > 3U) return false;
  }
  return tokens.back() >= 0;
}

// The evaluator's arithmetic without its parse: doubles, "*" and "/" before "+" and "-", left
// to right, each operation in the order the evaluator performs it, so the values are identical.
double EvaluateDirectly(std::span<const int> tokens) {
  // `term` holds the product still open and `sum` the terms already closed. For 2 + 3 * 4, the
  // plus folds 2 into the sum, the term grows from 3 to 12, and the last fold gives 14.
  double sum = 0;
  bool haveSum = false;
  int additive = ToToken(OPERATOR::PLUS);
  double term = tokens[0];
  auto fold = [&] {
    sum = !haveSum ? term : additive == ToToken(OPERATOR::PLUS) ? sum + term : sum - term;
    haveSum = true;
  };
  for (std::size_t i = 1; i + 1 < tokens.size(); i += 2) {
    int op = tokens[i];
    auto operand = static_cast<double>(tokens[i + 1]);
    if (op == ToToken(OPERATOR::MULT)) {
      term *= operand;
    } else if (op == ToToken(OPERATOR::DIV)) {
      // Dividing by zero throws nothing here: it gives infinity or NaN, which WholeValue later
      // turns into a failure.
      term /= operand;
    } else {
      // `additive` is still the operator in front of the closed term, so the fold must run before
      // it is replaced.
      fold();
      additive = op;
      term = operand;
    }
  }
  fold();
  return sum;
}

// The longest text of a token: "-2147483648".
constexpr std::size_t MAX_SYMBOL_CHARS = 11;

// "00" to "99": games are made of small numbers.
constexpr auto DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    // The digits of n sit at 2n and 2n + 1: 47 is at 94 and 95.
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Needs room for MAX_SYMBOL_CHARS at `out` and writes no terminating zero; the returned end is the
// only mark of the length.
char* WriteNumber(char* out, int number) {
  if (number >= 10 && number < 100) {
    std::memcpy(out, &DIGIT_PAIRS[2 * number], 2);
    return out + 2;
  }
  if (number >= 0 && number < 10) {
    *out = static_cast<char>('0' + number);
    return out + 1;
  }
  // Negative numbers and those from 100 up come here; the room given fits the longest int, so the
  // error code needs no check.
  return std::to_chars(out, out + MAX_SYMBOL_CHARS, number).ptr;
}

char* WriteSymbol(char* out, int token) {
  switch (token) {
    case ToToken(OPERATOR::PLUS):
      *out = '+';
      return out + 1;
    case ToToken(OPERATOR::MINUS):
      *out = '-';
      return out + 1;
    case ToToken(OPERATOR::MULT):
      *out = '*';
      return out + 1;
    case ToToken(OPERATOR::DIV):
      *out = '/';
      return out + 1;
    case ToToken(OPERATOR::EQUAL):
      *out = '=';
      return out + 1;
    default:
      return WriteNumber(out, token);
  }
}

// A blank and the text of each token from "=" (-9) to 99, the tokens games are made of, four
// bytes apiece whatever the length, so a token is written without a branch on its kind.
constexpr int SPACED_FIRST = ToToken(OPERATOR::EQUAL);
constexpr int SPACED_LAST = 99;
// `size` counts the blank and the symbol; the bytes of `text` after them are zero filler.
struct Spaced {
  char text[4];
  std::uint8_t size;
};
constexpr auto SPACED = [] {
  std::array<Spaced, SPACED_LAST - SPACED_FIRST + 1> table{};
  for (int token = SPACED_FIRST; token <= SPACED_LAST; ++token) {
    // The shift puts "=" (-9) at index 0, the number 0 at 9 and 99 at 108.
    Spaced& entry = table[static_cast<std::size_t>(token - SPACED_FIRST)];
    char symbol[MAX_SYMBOL_CHARS] = {};
    char* end = symbol;
    switch (token) {
      case ToToken(OPERATOR::PLUS):
        *end++ = '+';
        break;
      case ToToken(OPERATOR::MINUS):
        *end++ = '-';
        break;
      case ToToken(OPERATOR::MULT):
        *end++ = '*';
        break;
      case ToToken(OPERATOR::DIV):
        *end++ = '/';
        break;
      case ToToken(OPERATOR::EQUAL):
        *end++ = '=';
        break;
      default:
        // The numbers, and the unused codes -5 to -8 as the numbers they are.
        int magnitude = token < 0 ? -token : token;
        if (token < 0) *end++ = '-';
        if (magnitude >= 10) *end++ = static_cast<char>('0' + magnitude / 10);
        *end++ = static_cast<char>('0' + magnitude % 10);
    }
    entry.text[0] = ' ';
    for (char* c = symbol; c != end; ++c) entry.text[1 + (c - symbol)] = *c;
    entry.size = static_cast<std::uint8_t>(1 + (end - symbol));
  }
  return table;
}();

// The most bytes WriteSymbols writes for `count` tokens.
constexpr std::size_t SymbolsBytes(std::size_t count) {
  // Twelve bytes a token: a blank and up to eleven characters. This also leaves room for the
  // four-byte copies in WriteSymbols.
  return count * (MAX_SYMBOL_CHARS + 1);
}

// The symbols joined by single blanks; returns the end.
char* WriteSymbols(char* out, std::span<const int> tokens) {
  if (tokens.empty()) return out;
  // The first token has no blank before it, so it can't come from the table.
  out = WriteSymbol(out, tokens[0]);
  for (int token : tokens.subspan(1)) {
    if (token >= SPACED_FIRST && token <= SPACED_LAST) {
      const Spaced& spaced = SPACED[static_cast<std::size_t>(token - SPACED_FIRST)];
      // Copies four bytes even for a shorter entry; the surplus is overwritten by the next token
      // or lies beyond the returned end.
      std::memcpy(out, spaced.text, sizeof spaced.text);
      out += spaced.size;
    } else {
      *out++ = ' ';
      out = WriteSymbol(out, token);
    }
  }
  return out;
}

constexpr std::string_view SOLVED = "EquationSolver: equation solved: ";
constexpr std::string_view SOLVED_EQUALS = " = ";

// "EquationSolver: equation solved: 3 + 4 = 7" from the result and then the tokens.
char* WriteSolvedLine(char* out, std::span<const int> values) {
  std::memcpy(out, SOLVED.data(), SOLVED.size());
  out = WriteSymbols(out + SOLVED.size(), values.subspan(1));
  std::memcpy(out, SOLVED_EQUALS.data(), SOLVED_EQUALS.size());
  return WriteNumber(out + SOLVED_EQUALS.size(), values[0]);
}

// `values` must hold at least the result, or the subtraction would wrap around.
std::size_t SolvedLineBytes(std::span<const int> values) {
  return SOLVED.size() + SymbolsBytes(values.size() - 1) + SOLVED_EQUALS.size() + MAX_SYMBOL_CHARS;
}

}  // namespace

std::string EquationSolver::TokenToSymbol(int token) {
  char symbol[MAX_SYMBOL_CHARS];
  return std::string(symbol, WriteSymbol(symbol, token));
}

int EquationSolver::SymbolToToken(std::string_view symbol) {
  if (symbol == "+") return ToToken(OPERATOR::PLUS);
  if (symbol == "-") return ToToken(OPERATOR::MINUS);
  if (symbol == "*") return ToToken(OPERATOR::MULT);
  if (symbol == "/") return ToToken(OPERATOR::DIV);
  if (symbol == "=") return ToToken(OPERATOR::EQUAL);

  // from_chars takes neither white space nor a plus sign, so both are stripped by hand: " +7 "
  // gives 7.
  std::string_view digits = symbol;
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!digits.empty() && isSpace(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && isSpace(digits.back())) digits.remove_suffix(1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::string quoted(1, '"');
  quoted.append(symbol).push_back('"');
  // Refuses what has nothing left after the stripping, and a second plus as in "++7".
  if (digits.empty() || digits.front() == '+') {
    throw std::invalid_argument("not an operator or an integer: " + quoted);
  }
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    throw std::out_of_range("integer beyond 32 bits: " + quoted);
  }
  // from_chars stops at the first character it can't use, so "12a" is caught by `end` falling
  // short.
  if (error != std::errc() || end != digits.data() + digits.size()) {
    throw std::invalid_argument("not an operator or an integer: " + quoted);
  }
  return value;
}

std::string EquationSolver::TokensToString(std::span<const int> tokens) {
  // Sized for the longest possible text, then cut to what was written.
  std::string out(SymbolsBytes(tokens.size()), '\0');
  out.resize(static_cast<std::size_t>(WriteSymbols(out.data(), tokens) - out.data()));
  return out;
}

TokenList EquationSolver::StringToTokens(std::string_view str) {
  TokenList tokens;
  std::size_t start = 0;
  // `start` may equal the size, which gives one last empty piece; the step past it then ends the
  // loop.
  while (start <= str.size()) {
    std::size_t blank = str.find(' ', start);
    if (blank == std::string_view::npos) blank = str.size();
    std::string_view piece = str.substr(start, blank - start);
    // Stays true for an empty piece, so runs of blanks add no token. Only the blank separates:
    // "3", a tab and "4" form one piece, which SymbolToToken refuses.
    bool onlySpace = true;
    for (char c : piece) onlySpace = onlySpace && std::isspace(static_cast<unsigned char>(c));
    if (!onlySpace) tokens.push_back(SymbolToToken(piece));
    start = blank + 1;
  }
  return tokens;
}

double EquationSolver::Solve(std::string_view equation,
                             const std::map<std::string, double>* parameters) {
  if (equation.empty()) throw std::invalid_argument("EquationSolver: the expression is empty");
  std::string problem;
  std::optional<double> value = EvaluateText(equation, parameters, problem);
  if (!value) {
    ReportEvaluationError(problem);
    return ERROR_VALUE;
  }
  try {
    return WholeValue(*value);
  } catch (const EvaluationError& error) {
    ReportEvaluationError(error.what());
  }
  return ERROR_VALUE;
}

int EquationSolver::SolveAsText(std::span<const int> equation) {
  // The double is a whole 32-bit value or ERROR_VALUE, so the cast loses nothing.
  return static_cast<int>(Solve(TokensToString(equation)));
}

int EquationSolver::Solve(std::span<const int> equation) {
  // An empty list takes the text path and throws there, before anything is logged.
  int result = IsPlainExpression(equation) ? WholeValueOrReport(EvaluateDirectly(equation))
                                           : static_cast<int>(Solve(TokensToString(equation)));
  // The generator solves every candidate: the line is written from the values, on the stack for
  // a game's few.
  constexpr std::size_t ON_STACK = 32;
  std::array<int, ON_STACK> few;
  // Keeps its storage between calls, and each thread has its own.
  thread_local TokenList many;
  std::span<int> values;
  // One place is needed for the result, so 31 tokens are the most that fit on the stack.
  if (equation.size() < ON_STACK) {
    values = std::span<int>(few).first(equation.size() + 1);
  } else {
    many.resize(equation.size() + 1);
    values = many;
  }
  values[0] = result;
  std::copy(equation.begin(), equation.end(), values.begin() + 1);
  Logger::LogDeferred<WriteSolvedLine, SolvedLineBytes>(std::span<const int>(values));
  return result;
}
