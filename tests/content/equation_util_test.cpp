/*
 * Checks the random equation generator and TryValuta, which evaluates a list of numbers with a
 * string of operators. Generation draws from the static Rng, so the tests that inspect its output
 * seed it first to be repeatable. Equations come back as text, which is split by a regular
 * expression and solved again by EquationSolver.
 */
#include "content/equation_util.h"

#include <regex>

#include <gtest/gtest.h>

#include "core/rules/equation_solver.h"
#include "core/rules/errors.h"

TEST(EquationUtil, ZeroBoundsGiveZerosWithAForcedTimes) {
  EquationUtil::Rng.InitState(1);
  for (int i = 0; i < 20; ++i) {
    // A single try must be enough here: with zeros, plus, minus and times all give 0. Divide would
    // be 0 / 0, so the operator that has to be times or divide can only be times.
    std::string equation = EquationUtil::GeneraEquazione(0, 0, 1, false);
    EXPECT_TRUE(std::regex_match(equation, std::regex(R"(0 [-+*] 0 [-+*] 0 [-+*] 0 = 0)")))
        << equation;
    EXPECT_NE(equation.find('*'), std::string::npos) << equation;
  }
}

TEST(EquationUtil, EquationsAreTrueAndWithinTheLimit) {
  EquationUtil::Rng.InitState(2);
  const std::regex shape(R"((\d+) ([-+*/]) (\d+) ([-+*/]) (\d+) ([-+*/]) (\d+) = (\d+))");
  for (int i = 0; i < 300; ++i) {
    // The last argument alternates, so both modes get 150 equations.
    std::string equation = EquationUtil::GeneraEquazione(0, 10, 1000, i % 2 == 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(equation, m, shape)) << equation;
    EXPECT_TRUE(equation.find('*') != std::string::npos || equation.find('/') != std::string::npos);
    int value = std::stoi(m[8]);
    EXPECT_LE(value, 20) << equation;
    std::string expression = equation.substr(0, equation.find(" ="));
    EXPECT_EQ(EquationSolver::Solve(expression), value) << equation;
    // In the pattern the odd groups 1 to 7 are the numbers, the even ones up to 6 the operators,
    // and group 8 the result. Numbers stop at 10 while the result may reach 20.
    for (int n : {1, 3, 5, 7}) EXPECT_LE(std::stoi(m[n]), 10);
  }
}

TEST(EquationUtil, Errors) {
  try {
    EquationUtil::GeneraEquazione(0, -1, 10, false);
    ADD_FAILURE();
  } catch (const ArgumentOutOfRangeError& error) {
    EXPECT_STREQ(error.what(), "max deve essere >= 0");
    EXPECT_EQ(error.paramName, "max");
  }
  // With no try allowed the outcome is the same error, not an empty string.
  for (int tries : {0, -3}) {
    try {
      EquationUtil::GeneraEquazione(0, 10, tries, false);
      ADD_FAILURE();
    } catch (const InvalidOperationError& error) {
      EXPECT_STREQ(error.what(), "Impossibile generare un'equazione valida con i vincoli dati.");
    }
  }
  EXPECT_THROW(EquationUtil::GeneraEquazione(12, 10, 5, false), std::invalid_argument);
}

TEST(EquationUtil, TryValuta) {
  struct Case {
    std::vector<int> nums;
    std::string ops;
    bool noNegatives;
    bool ok;
    int result;
  };
  const Case cases[] = {
      {{2, 3, 4}, "+*", false, true, 14},      {{1, 5}, "-", true, false, 0},
      {{1, 5}, "-", false, true, -4},          {{7, 2}, "/", false, true, 3},
      {{7, 0}, "/", false, false, 0},          {{65536, 65536}, "*", false, false, 0},
      {{2147483647, 1}, "+", false, false, 0}, {{1, 2}, "", false, false, 0},
  };
  for (const Case& c : cases) {
    // Starting from 99 shows that a refusal also writes to the result, setting it to 0. The cases
    // cover precedence (2 + 3 * 4 is 14, not 20), truncating division (7 / 2 is 3) and products or
    // sums that don't fit an int.
    int result = 99;
    EXPECT_EQ(EquationUtil::TryValuta(c.nums, c.ops, c.noNegatives, result), c.ok) << c.ops;
    EXPECT_EQ(result, c.result) << c.ops;
  }
}
