/*
 * Tests the random game generator and the rules by which it accepts a candidate. CreateOperations
 * builds whole lists, which ExpectAcceptable then checks again from the finished tokens, solving
 * each expression independently. The rules are also tested one at a time on hand-written lists. In
 * a token list numbers are zero or more and operators negative, with -9 before the result. Draws
 * depend on two global generators, Common::rnd and OG::random, so both are seeded.
 */
#include "content/operation_generator.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/rules/common.h"
#include "core/rules/equation_solver.h"
#include "core/rules/errors.h"
#include "engine/log.h"

using OG = OperationGenerator;

namespace {

constexpr std::array<OPERATOR, 3> BABY = {OPERATOR::PLUS, OPERATOR::MINUS, OPERATOR::MULT};
constexpr std::array<OPERATOR, 4> OTHERS = {OPERATOR::PLUS, OPERATOR::MINUS, OPERATOR::DIV,
                                            OPERATOR::MULT};

class OperationGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ToNothing();
    Common::rnd.InitState(11);
    OG::random.InitState(12);
  }
  void TearDown() override { engine::Log::ToConsole(); }
};

// Takes a copy, so the game keeps its order. Two games with the same tokens in another order sort
// to the same key.
TokenList Sorted(TokenList tokens) {
  std::sort(tokens.begin(), tokens.end());
  return tokens;
}

// Every acceptance rule, checked on a finished list.
void ExpectAcceptable(const GameList& games, int numbers, int minValue, int maxValue, int maxResult,
                      bool divAllowed) {
  std::set<TokenList> keys;
  for (const Game& game : games) {
    const TokenList& g = *game;
    SCOPED_TRACE(ToCompactJson(g));
    // This size check must come first: the lines below index from the end. A failed ASSERT leaves
    // the helper at once.
    ASSERT_GE(g.size(), 3u);
    ASSERT_EQ(g[g.size() - 2], -9);
    TokenList expression(g.begin(), g.end() - 2);
    // Operators stand between numbers, so n numbers need n - 1 operators: 3 numbers make 5 tokens.
    ASSERT_EQ(static_cast<int>(expression.size()), 2 * numbers - 1);
    std::set<int> distinct;
    // Even positions hold numbers and odd ones operators, hence the step of 2 and the sign check
    // on the next token.
    for (std::size_t i = 0; i < expression.size(); i += 2) {
      EXPECT_GE(expression[i], minValue);
      EXPECT_LE(expression[i], maxValue);
      distinct.insert(expression[i]);
      if (i + 1 < expression.size()) {
        EXPECT_LT(expression[i + 1], 0);
      }
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), numbers) << "numbers are distinct";
    // -4 is the divide token.
    if (!divAllowed) {
      EXPECT_EQ(std::count(g.begin(), g.end(), -4), 0);
    }
    int result = g.back();
    EXPECT_GE(result, 1);
    EXPECT_LE(result, maxResult);
    EXPECT_EQ(EquationSolver::Solve(expression), result);
    // The result counts as a value too, so it may not be one away from any number in the
    // expression.
    TokenList values;
    for (int t : g) {
      if (t >= 0) values.push_back(t);
    }
    EXPECT_FALSE(OG::HasConsecutiveAny(values));
    EXPECT_TRUE(OG::ContainsPlusAndMinus(g));
    EXPECT_TRUE(OG::CheckMultMax(g, maxResult));
    // The insertion reports false when an earlier game had the same tokens in any order.
    EXPECT_TRUE(keys.insert(Sorted(g)).second) << "unique up to permutation";
  }
}

}  // namespace

TEST_F(OperationGeneratorTest, BabyLevelListObeysEveryRule) {
  // Three numbers from 1 to 20, two operators, results up to 50, at most five seconds and 300
  // games, for level 0. Each game has 7 tokens: five for the expression, then -9 and the result.
  GameListPtr games = OG::CreateOperations(3, 2, 1, 20, 50, std::chrono::seconds(5), 300, 0, BABY);
  ASSERT_EQ(games->size(), 300u);
  for (const Game& game : *games) EXPECT_EQ(game->size(), 7u);
  ExpectAcceptable(*games, 3, 1, 20, 50, false);
}

TEST_F(OperationGeneratorTest, GeniusLevelListObeysEveryRule) {
  GameListPtr games =
      OG::CreateOperations(5, 4, 1, 40, 200, std::chrono::seconds(5), 300, 2, OTHERS);
  ASSERT_EQ(games->size(), 300u);
  ExpectAcceptable(*games, 5, 1, 40, 200, true);
}

TEST_F(OperationGeneratorTest, StudentLevelGamesWithTimesOrDivideAreOneNumberShorter) {
  GameListPtr games =
      OG::CreateOperations(4, 3, 1, 30, 100, std::chrono::seconds(5), 300, 1, OTHERS);
  ASSERT_EQ(games->size(), 300u);
  int shortened = 0;
  for (const Game& game : *games) {
    bool timesOrDivide =
        std::count(game->begin(), game->end(), -3) + std::count(game->begin(), game->end(), -4) > 0;
    // Four numbers give 9 tokens. A game with times or divide loses one number and one operator,
    // which leaves 7.
    EXPECT_EQ(game->size(), timesOrDivide ? 7u : 9u) << ToCompactJson(*game);
    shortened += timesOrDivide;
  }
  // Without at least one shortened game the shorter form would go untested.
  EXPECT_GT(shortened, 0);
  // ExpectAcceptable expects a single count of numbers, so the two lengths are checked apart.
  // Games of different length can't be permutations of each other, so uniqueness isn't lost by the
  // split.
  GameList longOnes, shortOnes;
  for (const Game& game : *games) (game->size() == 9 ? longOnes : shortOnes).push_back(game);
  ExpectAcceptable(longOnes, 4, 1, 30, 100, true);
  ExpectAcceptable(shortOnes, 3, 1, 30, 100, true);
}

TEST_F(OperationGeneratorTest, StudentLevelShortening) {
  struct Case {
    TokenList drawn;
    bool shortened;
    TokenList after;
  };
  const Case cases[] = {
      {{-3, -1, -4}, true, {-1, -4}},  // times and divide: the first of them goes
      {{-4, -3, -2}, true, {-3, -2}},
      {{-3, -3, -3}, true, {-3, -3, -3}},   // no plus or minus to remove; two are used
      {{-1, -3, -2}, true, {-3, -2}},       // times only: the first plus or minus goes
      {{-1, -2, -1}, false, {-1, -2, -1}},  // neither: nothing changes
  };
  for (const Case& c : cases) {
    // The operators are edited in place, so the function works on a copy. The return value can't
    // be read off the list: three times tokens come back unchanged and still count as shortened.
    TokenList ops = c.drawn;
    EXPECT_EQ(OG::ShortenForStudentLevel(ops), c.shortened) << ToCompactJson(c.drawn);
    EXPECT_EQ(ops, c.after) << ToCompactJson(c.drawn);
  }
}

TEST_F(OperationGeneratorTest, Checks) {
  EXPECT_FALSE(OG::HasConsecutiveAny(TokenList{9, 2, 5, 13}));
  EXPECT_TRUE(OG::HasConsecutiveAny(TokenList{8, 3, 5, 6}));  // 5 and 6
  EXPECT_TRUE(OG::HasConsecutiveAny(TokenList{6, 3, 9, 5}));  // not neighbours: 6 and 5
  EXPECT_FALSE(OG::HasConsecutiveAny(TokenList{4, 4}));       // equal doesn't count

  // Plus alone or minus alone lacks variety and is refused, as the next two lines show. Both
  // together pass, and so does a single divide.
  EXPECT_TRUE(OG::ContainsPlusAndMinus(TokenList{9, -3, 2, -2, 5, -9, 13}));
  EXPECT_FALSE(OG::ContainsPlusAndMinus(TokenList{2, -1, 5, -1, 9, -9, 16}));
  EXPECT_FALSE(OG::ContainsPlusAndMinus(TokenList{9, -2, 5, -9, 4}));
  EXPECT_TRUE(OG::ContainsPlusAndMinus(TokenList{9, -1, 5, -2, 1, -9, 13}));
  EXPECT_TRUE(OG::ContainsPlusAndMinus(TokenList{8, -4, 2, -9, 4}));

  // Without a times token the limit isn't applied, even though the result 11 is above 5.
  EXPECT_TRUE(OG::CheckMultMax(TokenList{9, -1, 2, -9, 11}, 5));
  EXPECT_FALSE(OG::CheckMultMax(TokenList{12, -3, 5, -2, 19, -9, 41}, 50));  // 60 > 50
  // The first product is 10 * 5 = 50, just within the limit; 5 * 19 = 95 is not looked at.
  EXPECT_TRUE(OG::CheckMultMax(TokenList{10, -3, 5, -3, 19, -9, 41}, 50));  // only the first counts
  // A times token needs a number on both sides; here one is missing at the front, then at the end,
  // then replaced by an operator.
  EXPECT_THROW(OG::CheckMultMax(TokenList{-3, 5}, 50), std::invalid_argument);
  EXPECT_THROW(OG::CheckMultMax(TokenList{5, -3}, 50), std::invalid_argument);
  EXPECT_THROW(OG::CheckMultMax(TokenList{5, -3, -1}, 50), std::invalid_argument);
  // The product is 2 to the 32nd, more than an int can hold, so it must be computed in a wider
  // type to be found too large.
  EXPECT_TRUE(OG::CheckMultMax(TokenList{65536, -3, 65536}, 2147483647) == false)
      << "64-bit product";

  // Accepted games are stored as sorted keys, while the candidate is passed in its own order. 2 *
  // 9 - 5 repeats 9 * 2 - 5, but 9 * 5 - 2 has another result, 43, and so another key.
  OG::GameKeys accepted = {Sorted({9, -3, 2, -2, 5, -9, 13})};
  EXPECT_FALSE(OG::IsUniqueUpToPermutation(accepted, {2, -3, 9, -2, 5, -9, 13}));
  EXPECT_TRUE(OG::IsUniqueUpToPermutation(accepted, {9, -3, 5, -2, 2, -9, 43}));
}

TEST_F(OperationGeneratorTest, SameSeedSameGames) {
  auto run = [] {
    // Both generators are reset inside the lambda, so the second run doesn't continue from where
    // the first left them.
    Common::rnd.InitState(5);
    OG::random.InitState(6);
    return ToCompactJson(
        *OG::CreateOperations(4, 3, 1, 30, 100, std::chrono::seconds(5), 100, 1, OTHERS));
  };
  EXPECT_EQ(run(), run());
}

TEST_F(OperationGeneratorTest, NothingWantedOrNoTimeGivesAnEmptyListAtOnce) {
  // Neither case is an error: no games wanted and no time allowed both return an empty list.
  EXPECT_TRUE(OG::CreateOperations(3, 2, 1, 20, 50, std::chrono::seconds(5), 0, 0, BABY)->empty());
  EXPECT_TRUE(OG::CreateOperations(3, 2, 1, 20, 50, std::chrono::seconds(0), 10, 0, BABY)->empty());
}

TEST_F(OperationGeneratorTest, BoundsThatMakeNoGame) {
  // Bounds that allow no game are given up only when time runs out, so the limit is short.
  auto stall = std::chrono::milliseconds(50);
  // min = max + 1: every number is min, so every candidate has equal numbers.
  EXPECT_TRUE(OG::CreateOperations(3, 2, 5, 4, 50, stall, 10, 0, BABY)->empty());
  // One number per game: no operator, refused as lacking variety.
  EXPECT_TRUE(OG::CreateOperations(1, 0, 1, 20, 50, stall, 10, 0, BABY)->empty());
  // 6 is above max + 1 = 5, so the range itself is refused with an exception, unlike the empty
  // list for min = 5 above.
  EXPECT_THROW(OG::CreateOperations(3, 2, 6, 4, 50, stall, 10, 0, BABY), std::invalid_argument);
  EXPECT_THROW(OG::CreateOperations(0, -1, 1, 20, 50, stall, 10, 0, BABY), InvalidOperationError);
}
