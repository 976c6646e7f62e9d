/*
 * Covers the three jobs of the solver: turning tokens into text, reading text back into tokens,
 * and working out the value of either form. Malformed or unsolvable expressions give the value
 * -999, mostly with a line on standard output, while empty input and unreadable symbols throw.
 * Every token evaluation is also logged, so the tests watch the log as well as standard output.
 * The last test sets the direct evaluation against the one that goes through text.
 */
#include "core/rules/equation_solver.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/random.h"

namespace {

// Runs the action while standard output is captured and returns what it printed. The flush pushes
// out text still held in the C buffer before the capture ends.
std::string StdoutOf(const std::function<void()>& action) {
  testing::internal::CaptureStdout();
  action();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(EquationSolver, TextForms) {
  EXPECT_EQ(EquationSolver::TokensToString(TokenList{3, -1, 4, -3, 2, -9, 11}), "3 + 4 * 2 = 11");
  EXPECT_EQ(EquationSolver::TokensToString(TokenList{7, -4, 2}), "7 / 2");
  EXPECT_EQ(EquationSolver::TokensToString(TokenList{}), "");
  // The code -7 belongs to no operator, so it reads as a negative number.
  EXPECT_EQ(EquationSolver::TokenToSymbol(-7), "-7");
  // Every token in a list reads as it does alone: the operators, the codes no operator has, one
  // and two digits, the numbers beyond, and the extremes.
  TokenList all;
  for (int token = -12; token <= 120; ++token) all.push_back(token);
  for (int token : {INT_MIN, INT_MAX, 1000, -1000, 7}) all.push_back(token);
  std::string expected;
  for (int token : all) {
    if (!expected.empty()) expected += ' ';
    expected += EquationSolver::TokenToSymbol(token);
  }
  EXPECT_EQ(EquationSolver::TokensToString(all), expected);
}

TEST(EquationSolver, StringToTokens) {
  EXPECT_EQ(EquationSolver::StringToTokens("3  +  4"), (TokenList{3, -1, 4}));
  // Blank text is an empty list, not an error; only a word that is no symbol throws.
  EXPECT_EQ(EquationSolver::StringToTokens("   "), TokenList{});
  EXPECT_EQ(EquationSolver::StringToTokens(""), TokenList{});
  EXPECT_EQ(EquationSolver::StringToTokens("3 + 4 * 2 = 11"), (TokenList{3, -1, 4, -3, 2, -9, 11}));
  EXPECT_THROW(EquationSolver::StringToTokens("3 x 4"), std::invalid_argument);
}

TEST(EquationSolver, SymbolToToken) {
  EXPECT_EQ(EquationSolver::SymbolToToken("/"), -4);
  EXPECT_EQ(EquationSolver::SymbolToToken(" 42 "), 42);
  EXPECT_EQ(EquationSolver::SymbolToToken("+8"), 8);
  EXPECT_EQ(EquationSolver::SymbolToToken("-8"), -8);
  // Outer spaces and one leading sign are accepted, but not a fraction, a doubled sign or a space
  // inside the number.
  for (const char* bad : {"", "x", "4.5", "++1", "1 2"}) {
    EXPECT_THROW(EquationSolver::SymbolToToken(bad), std::invalid_argument) << bad;
  }
  // One more than the largest 32-bit int: well formed but too big, hence a different exception.
  EXPECT_THROW(EquationSolver::SymbolToToken("2147483648"), std::out_of_range);
}

TEST(EquationSolver, SolveTokens) {
  // Only the final value must be whole: 7 / 2 = 3.5 is an error, while 7 / 2 * 4 = 14 is fine.
  // Equal operators group from the left: 8 - 3 - 2 = 3, not 7, and 8 / 4 / 2 = 1, not 4.
  const std::pair<TokenList, int> cases[] = {
      {{3, -1, 4, -3, 2}, 11}, {{7, -4, 2}, -999},     {{7, -4, 2, -3, 4}, 14}, {{2, -2, 9}, -7},
      {{9, -4, 3, -4, 3}, 1},  {{8, -2, 3, -2, 2}, 3}, {{8, -4, 4, -4, 2}, 1},  {{5}, 5},
      {{3, 4}, -999},
  };
  std::string out = StdoutOf([&] {
    for (const auto& [tokens, value] : cases) {
      EXPECT_EQ(EquationSolver::Solve(tokens), value) << EquationSolver::TokensToString(tokens);
    }
  });
  EXPECT_NE(out.find("Error evaluating expression: "), std::string::npos) << "the malformed 3 4";
}

TEST(EquationSolver, DivisionByZeroIsAnErrorOnStdout) {
  engine::LogCapture log;
  std::string out = StdoutOf([] { EXPECT_EQ(EquationSolver::Solve(TokenList{5, -4, 0}), -999); });
  // A result of 0 from rfind with position 0 means that the output starts with this text.
  EXPECT_EQ(out.rfind("Error evaluating expression: ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  ASSERT_EQ(log.Count(), 1u);
  // The error value is logged like any other result.
  EXPECT_EQ(log.Lines()[0].text, "[Tallino]         EquationSolver: equation solved: 5 / 0 = -999");
}

TEST(EquationSolver, SolvedLineNamesTheEquation) {
  engine::LogCapture log;
  EquationSolver::Solve(TokenList{3, -1, 4, -3, 2});
  EquationSolver::Solve(TokenList{2, -2, 3});  // a result of -1 is a number, not a "+"
  EXPECT_TRUE(log.Contains("EquationSolver: equation solved: 3 + 4 * 2 = 11"));
  EXPECT_TRUE(log.Contains("EquationSolver: equation solved: 2 - 3 = -1"));
  // Far more tokens than a game has: 100 + 1 + 1 ... = 140.
  TokenList longer{100};
  // Adds forty pairs of plus and 1, which makes 81 tokens in all.
  for (int i = 0; i < 40; ++i) longer.insert(longer.end(), {-1, 1});
  EXPECT_EQ(EquationSolver::Solve(longer), 140);
  EXPECT_TRUE(log.Contains(
      "EquationSolver: equation solved: " + EquationSolver::TokensToString(longer) + " = 140"));
}

TEST(EquationSolver, SolveText) {
  EXPECT_EQ(EquationSolver::Solve("12 / 4"), 3.0);
  // The quotient is kept as a fraction; whole-number division would give 0.
  EXPECT_EQ(EquationSolver::Solve("1 / 3 * 3"), 1.0);
  std::map<std::string, double> parameters = {{"x", 3}, {"y", 0.5}};
  // Names are replaced by their values: 3 * 4 + 0.5 * 2 = 13.
  EXPECT_EQ(EquationSolver::Solve("x * 4 + y * 2", &parameters), 13.0);
  // Empty input is a misuse and throws, unlike a malformed expression such as "3 +", which returns
  // the error value.
  EXPECT_THROW(EquationSolver::Solve(std::string_view("")), std::invalid_argument);
  EXPECT_THROW(EquationSolver::Solve(TokenList{}), std::invalid_argument);
  std::string out = StdoutOf([] {
    EXPECT_EQ(EquationSolver::Solve("3 +"), -999);
    EXPECT_EQ(EquationSolver::Solve("0 / 0"), -999);
    EXPECT_EQ(EquationSolver::Solve("3000000000 * 1"), -999);
    EXPECT_EQ(EquationSolver::Solve("2147483647.4 * 1"), -999);  // fits, but not whole
  });
  // Four expressions give the error value, but only three of them print a line.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
}

// The direct evaluation must agree with the text path everywhere, the error value included.
TEST(EquationSolver, DirectAndTextPathsAgree) {
  // Silences the line each evaluation would log over 20000 rounds.
  engine::Log::ToNothing();
  // The fixed seed makes a failure repeatable.
  engine::Random random(2024);
  const int ops[] = {-1, -2, -3, -4};
  int errors = 0;
  std::string out = StdoutOf([&] {
    for (int i = 0; i < 20000; ++i) {
      int numbers = random.Next(1, 7);
      // Every tenth round draws large numbers: two factors near 100000 give about 10 billion, far
      // beyond a 32-bit int.
      int big = i % 10 == 0 ? 100000 : 20;  // some products leave 32 bits
      TokenList tokens;
      for (int n = 0; n < numbers; ++n) {
        // An operator goes before each number but the first, so the expression is well formed and
        // errors come from its value alone.
        if (n > 0) tokens.push_back(ops[random.Below(4)]);
        tokens.push_back(random.Next(0, big));
      }
      int direct = EquationSolver::Solve(tokens);
      int text = EquationSolver::SolveAsText(tokens);
      // The ASSERT leaves the lambda and so ends the loop at the first mismatch, with the
      // expression in the message.
      ASSERT_EQ(direct, text) << EquationSolver::TokensToString(tokens);
      errors += direct == EquationSolver::ERROR_VALUE;
    }
  });
  // Makes sure the error value was compared often enough for the agreement to mean something.
  EXPECT_GT(errors, 100);
  engine::Log::ToConsole();
}
