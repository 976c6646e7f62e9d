#pragma once

// What a match's bots leave in their output, for the tests that start them.
#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"

// What a bot's one line says about its match.
struct Line {
  int level = 0;
  int score = 0;
  int opponent = 0;
  bool won = false;
  bool opponentLeft = false;
};

inline std::optional<Line> ParseLine(const std::string& out) {
  static const std::regex line(
      R"(level (\d), games solved \d+, score (\d+), opponent (\d+), winner (you|opponent)(, opponent left)?)");
  std::smatch m;
  if (!std::regex_search(out, m, line)) return std::nullopt;
  return Line{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), m[4] == "you", m[5].matched};
}

// The games the bot played: the last list the session was given, each game as its tokens
// without the "=" in order. The play screen reorders a game's tokens in place when it lays it
// out, so a second match of the same run sees its games reordered: the same games all the same.
inline std::vector<std::vector<int>> PlayedGames(const std::string& log) {
  const std::string mark = "Updating GameManager.games: ";
  std::size_t at = log.rfind(mark);
  if (at == std::string::npos) return {};
  std::size_t end = log.find('\n', at);
  auto games = nlohmann::json::parse(log.substr(at + mark.size(), end - at - mark.size()))
                   .get<std::vector<std::vector<int>>>();
  for (auto& game : games) {
    std::erase(game, -9);
    std::sort(game.begin(), game.end());
  }
  return games;
}

// Both finished the match of the level: the same 30 games in the same order, each saw the
// other's running score and decided the winner from its own two numbers (a tie wins).
inline void ExpectOneMatch(ChildProcess& a, ChildProcess& b, int level) {
  ASSERT_EQ(a.Wait(), 0) << a.Err();
  ASSERT_EQ(b.Wait(), 0) << b.Err();
  std::optional<Line> first = ParseLine(a.Out());
  std::optional<Line> second = ParseLine(b.Out());
  ASSERT_TRUE(first && second) << a.Out() << b.Out();
  auto games = PlayedGames(a.Err());
  EXPECT_EQ(games.size(), 30u);
  EXPECT_EQ(games, PlayedGames(b.Err()));
  EXPECT_NE(a.Err().find("Bot: playing on real time"), std::string::npos);
  for (const Line* line : {&*first, &*second}) {
    EXPECT_EQ(line->level, level);
    EXPECT_GT(line->opponent, 0) << a.Err() << "\n----\n" << b.Err();
    EXPECT_EQ(line->won, line->score >= line->opponent);
  }
  // What each saw of the other never exceeds where the other ended.
  EXPECT_LE(first->opponent, second->score);
  EXPECT_LE(second->opponent, first->score);
}
