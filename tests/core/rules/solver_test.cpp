/*
 * Checks that the solver turns shuffled tiles into an equation the play screen would accept. A
 * tile is an int: 0 and up are numbers, -1, -2, -3 and -4 are plus, minus, times and divide, and
 * the last tile in an order is the result. Orders from Solve are judged through EquationSolver
 * rather than by the solver itself, while IsTrue is tried on orders written by hand.
 */
#include <algorithm>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/rules/arrangement_solver.h"
#include "core/rules/equation_solver.h"

namespace {

using Tokens = std::vector<int>;

// What the play screen accepts: the value of everything before the result equals the result.
bool AcceptedByTheGame(const Tokens& order) {
  // The order must not be empty: size() - 1 would wrap around and back() would have nothing to
  // read.
  std::span<const int> all(order);
  return EquationSolver::SolveAsText(all.first(all.size() - 1)) == order.back();
}

Tokens Sorted(Tokens tokens) {
  std::sort(tokens.begin(), tokens.end());
  return tokens;
}

TEST(ArrangementSolver, SolvesEveryBundledGame) {
  std::ifstream file(std::string(TALLINO_ASSETS) + "/config/remote-config.json");
  ASSERT_TRUE(file.good());
  nlohmann::json config = nlohmann::json::parse(file);
  int solved = 0;
  for (const char* key : {"Level0", "Level1", "Level2"}) {
    for (const auto& game : config.at(key)) {
      Tokens tiles;
      for (int token : game.get<Tokens>()) {
        // -9 is the equals sign; it is dropped because an order has none and simply ends with the
        // result.
        if (token != -9) tiles.push_back(token);
      }
      std::optional<Tokens> order = ArrangementSolver::Solve(tiles);
      ASSERT_TRUE(order.has_value()) << key << " " << game.dump();
      // Sorting both sides shows that each tile is used exactly once, duplicates included.
      EXPECT_EQ(Sorted(*order), Sorted(tiles)) << game.dump();
      EXPECT_TRUE(AcceptedByTheGame(*order)) << game.dump();
      ++solved;
    }
  }
  EXPECT_EQ(solved, 3000);
}

TEST(ArrangementSolver, GoesOnFromTheTakenTilesOrSaysThereIsNoWay) {
  const Tokens tiles{11, -3, 2, -1, 4, 3};  // 3 + 4 * 2 = 11, shuffled
  // The taken tiles must stay in front, which leaves one way on: 2 * 4 + 3 = 11.
  std::optional<Tokens> fromTwo = ArrangementSolver::Solve(tiles, Tokens{2, -3});
  ASSERT_TRUE(fromTwo.has_value());
  EXPECT_EQ(*fromTwo, (Tokens{2, -3, 4, -1, 3, 11}));
  // The "=" the screen adds before the last tile is ignored.
  EXPECT_TRUE(ArrangementSolver::Solve(tiles, Tokens{2, -3, 4, -1, 3, -9}).has_value());
  EXPECT_FALSE(ArrangementSolver::Solve(tiles, Tokens{11, -1}).has_value());
  EXPECT_FALSE(ArrangementSolver::Solve(tiles, Tokens{-1}).has_value());
  EXPECT_FALSE(ArrangementSolver::Solve(tiles, Tokens{7}).has_value());  // not on screen
  EXPECT_FALSE(ArrangementSolver::Solve(Tokens{3, -1, 4}).has_value());  // odd count
}

TEST(ArrangementSolver, JudgesDivisionAsTheGameDoes) {
  struct Case {
    Tokens order;
    bool isTrue;
  };
  const std::vector<Case> cases{
      {{7, -4, 2, -3, 4, 14}, true},  // 7 / 2 * 4: only the final value must be whole
      {{7, -4, 2, 3}, false},        {{5, -4, 0, 0}, false},  // a division by zero is no value
      {{8, -2, 3, -2, 2, 3}, true},  {{3, 4, -1, 7}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrangementSolver::IsTrue(c.order), c.isTrue) << testing::PrintToString(c.order);
  }
  std::optional<Tokens> order = ArrangementSolver::Solve(Tokens{7, -4, 2, -3, 4, 14});
  ASSERT_TRUE(order.has_value());
  EXPECT_TRUE(AcceptedByTheGame(*order));
}

}  // namespace
