/*
 * Exercises the game session: collecting a solution token by token, judging it, loading a level's
 * games and renewing the session. The session is a single shared instance, so SetUp renews it
 * before each test, while the level lists in Common stay as the last test left them. A solution
 * must be started with ResetSolution before tokens are added, and judging it may shorten it.
 */
#include "core/rules/game_manager.h"

#include <gtest/gtest.h>

#include "engine/log.h"

class GameManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ToNothing();
    // Renew keeps level and type, so both are set to known values first; it clears the rest.
    GameManager::Instance().level = 0;
    GameManager::Instance().GameType = TYPE_OF_GAME::MATCH;
    GameManager::Renew();
  }
  void TearDown() override { engine::Log::ToConsole(); }

  // Enters the tokens one by one as play does, then judges them. The solution is copied out only
  // after the check, because the check may cut it.
  static bool Check(TokenList solution, TokenList* after = nullptr) {
    GameManager& session = GameManager::Instance();
    session.ResetSolution();
    for (int token : solution) session.AddSolutionItem(token);
    bool right = session.CheckSolution();
    if (after != nullptr) *after = *session.solution;
    return right;
  }
};

TEST_F(GameManagerTest, CheckSolution) {
  struct Case {
    TokenList solution;
    bool right;
    TokenList after;
  };
  // A solution of the right shape loses its equal sign and result, right or wrong: 3 + 4 = 8
  // leaves 3, -1, 4. One that breaks the turn of number and operator is left whole.
  const Case cases[] = {
      {{3, -1, 4, -9, 7}, true, {3, -1, 4}},
      {{3, -1, 4, -9, 8}, false, {3, -1, 4}},
      {{3, 4, -1, -9, 7}, false, {3, 4, -1, -9, 7}},  // a number at an operator's place
      {{7, -4, 2, -9, 3}, false, {7, -4, 2}},         // 3.5 is not whole
      {{7, -4, 2, -3, 4, -9, 14}, true, {7, -4, 2, -3, 4}},
      {{11, -2, 4, -9, 7}, true, {11, -2, 4}},
      {{4, -1, 7, -9, 11}, true, {4, -1, 7}},
      {{0, -3, 5, -9, 0}, true, {0, -3, 5}},  // zero passes at either place
  };
  for (const Case& c : cases) {
    TokenList after;
    EXPECT_EQ(Check(c.solution, &after), c.right) << ToCompactJson(c.solution);
    EXPECT_EQ(after, c.after) << ToCompactJson(c.solution);
  }
}

TEST_F(GameManagerTest, CheckSolutionOutsideItsContractIsWrongNotACrash) {
  // SetUp has just renewed the session, so the optional solution holds no value at all, unlike the
  // empty list in the next check.
  EXPECT_FALSE(GameManager::Instance().CheckSolution());  // no solution yet
  EXPECT_FALSE(Check({}));
  EXPECT_FALSE(Check({-9, 5}));
}

TEST_F(GameManagerTest, EveryChangeOfTheSolutionIsAnnounced) {
  GameManager& session = GameManager::Instance();
  int changes = 0;
  auto subscription = session.OnSolutionChanged.Subscribe([&](GameManager& sender) {
    EXPECT_EQ(&sender, &GameManager::Instance());
    ++changes;
  });
  session.ResetSolution();
  session.AddSolutionItem(3);
  session.AddSolutionItem(-1);
  // One announcement for the reset and one for each of the two tokens.
  EXPECT_EQ(changes, 3);
  session.CheckSolution();
  // Judging a solution announces nothing.
  EXPECT_EQ(changes, 3);
}

TEST_F(GameManagerTest, LoadGamesByIndexSkipsIndicesOutsideTheList) {
  Common::games1 = MakeGameList({{1, -1, 1}, {2, -1, 2}, {3, -1, 3}, {4, -1, 4}, {5, -1, 5}});
  // This form of LoadGames takes no level, so the session's own level selects the list.
  GameManager::Instance().level = 1;
  // Order and repeats are kept, while 99 and -1 are dropped, so five indices give three games.
  const int indices[] = {2, 0, 2, 99, -1};
  GameListPtr picked = GameManager::Instance().LoadGames(indices);
  ASSERT_EQ(picked->size(), 3u);
  EXPECT_EQ((*picked)[0], (*Common::games1)[2]);
  EXPECT_EQ((*picked)[1], (*Common::games1)[0]);
  EXPECT_EQ((*picked)[2], (*Common::games1)[2]);
}

TEST_F(GameManagerTest, LoadGamesHandsOutTheLevelListOrAShuffledListOfTheSameGames) {
  Common::games1 = MakeGameList({{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}});
  Common::games0 = MakeGameList({{9}});
  GameManager& session = GameManager::Instance();
  session.level = 2;
  // Unshuffled loading hands out the level's own list, not a copy, so both pointers are equal.
  EXPECT_EQ(session.LoadGames(1, false), Common::games1);
  EXPECT_EQ(session.Games(), Common::games1);
  EXPECT_EQ(session.level, 2) << "LoadGames leaves the level as it was";

  GameListPtr shuffled = session.LoadGames(1, true);
  // Shuffling must work on a separate list, or the level's stored order would change with it.
  EXPECT_NE(shuffled, Common::games1);
  GameList sortedShuffled = *shuffled;
  GameList sortedLevel = *Common::games1;
  std::sort(sortedShuffled.begin(), sortedShuffled.end());
  std::sort(sortedLevel.begin(), sortedLevel.end());
  EXPECT_EQ(sortedShuffled, sortedLevel) << "the very game objects, in another order";

  // There is no level 7, so the games of level 0 are used.
  EXPECT_EQ(session.LoadGames(7, false), Common::games0);
}

TEST_F(GameManagerTest, GamesUpdatesAreLoggedAsCompactJson) {
  engine::LogCapture log;
  GameManager::Instance().LoadGames(0, false);
  Common::games0 = MakeGameList({{3, -1, 4, -9, 7}});
  GameManager::Instance().LoadGames(0, false);
  EXPECT_TRUE(log.Contains("[Tallino]         GameManager.CreateGames level: 0"));
  EXPECT_TRUE(log.Contains("Updating GameManager.games: []"));
  EXPECT_TRUE(log.Contains("Updating GameManager.games: [[3,-1,4,-9,7]]"));
}

TEST_F(GameManagerTest, RenewKeepsLevelAndTypeOnly) {
  GameManager& old = GameManager::Instance();
  old.level = 2;
  old.GameType = TYPE_OF_GAME::VS1;
  old.SetGames(MakeGameList({{1}}));
  old.ResetSolution();
  // Added without a subscription object, so the handler stays until the session is renewed.
  old.OnSolutionChanged.Add([](GameManager&) {});
  GameManager::Renew();
  // The session is fetched anew after Renew, and the old reference is not used again.
  GameManager& renewed = GameManager::Instance();
  EXPECT_EQ(renewed.level, 2);
  EXPECT_EQ(renewed.GameType, TYPE_OF_GAME::VS1);
  // A renewed session has an empty game list rather than a null one, but no solution until
  // ResetSolution starts it.
  EXPECT_TRUE(renewed.Games()->empty());
  EXPECT_FALSE(renewed.solution.has_value());
  EXPECT_EQ(renewed.OnSolutionChanged.Count(), 0u);
}
