/*
 * Plays whole rounds on the screen the fixture builds and checks what the player would see: tiles,
 * solution line, effect text, score, timer and scene changes. A tap acts at once, inside the call,
 * so most checks need no frame after it; frames are run to start the screen and to let time pass.
 * The last tap of a game triggers the test of the solution, which leads to the next game, the same
 * game again or the end of the round. Some outcomes are read from the log.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/score.h"
#include "core/solution_list_script.h"
#include "core/timer.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/scores_manager.h"
#include "services/ad_manager.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

using Tokens = std::vector<int>;

// Numbers stand for themselves and operators are negative codes: -1 plus, -2 minus, -3 times, -9
// equals. The equal sign has no tile, so these seven tokens fill six tiles.
const Tokens GAME_6{3, -1, 4, -3, 2, -9, 11};                 // 3 + 4 * 2 = 11
const Tokens GAME_6B{8, -2, 3, -2, 2, -9, 3};                 // 8 - 3 - 2 = 3
const Tokens GAME_8{6, -3, 2, -2, 4, -1, 1, -9, 9};           // 6 * 2 - 4 + 1 = 9
const Tokens GAME_10{1, -1, 2, -1, 3, -1, 4, -1, 5, -9, 15};  // 1 + 2 + 3 + 4 + 5 = 15

// Tiles may hold a game's tokens in any order, so the tests compare sorted texts. The argument is
// a copy; the caller's order is untouched.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// One level's game with the tile indices it should switch on, in ascending order as Enabled
// returns them.
struct LayoutCase {
  int level;
  Tokens game;
  std::vector<int> enabled;
};

class LayoutTest : public PlayTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, EnablesTheLevelsTiles) {
  const LayoutCase& c = GetParam();
  Session(c.level, TYPE_OF_GAME::TRAIN, {c.game});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  EXPECT_EQ(Enabled(screen), c.enabled);
  std::vector<std::string> expected;
  for (int token : c.game) {
    // The equal sign is left out because the game adds it by itself once a single tile remains.
    if (token != -9) expected.push_back(Common::ConvertItem(token));
  }
  EXPECT_EQ(Sorted(Shown(screen)), Sorted(expected));
}

// Tiles 0 to 4 are the first row and 5 to 9 the second. Six tiles use the middle three of each
// row, eight leave out tiles 4 and 5, and ten use them all.
INSTANTIATE_TEST_SUITE_P(Levels, LayoutTest,
                         testing::Values(LayoutCase{0, GAME_6, {1, 2, 3, 6, 7, 8}},
                                         LayoutCase{1, GAME_8, {0, 1, 2, 3, 6, 7, 8, 9}},
                                         LayoutCase{2, GAME_10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}));

TEST_F(PlayTest, TheEqualComesWithOneTileLeftAndTheLastTapTests) {
  // The game is listed twice so that solving it once leads to another game; solving the last one
  // would end the round.
  Session(1, TYPE_OF_GAME::TRAIN, {GAME_8, GAME_8});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  for (const char* text : {"6", "*", "2", "-", "4", "+", "1"}) Tap(screen, text);
  // Seven of the eight tiles are taken, so the equal sign has been appended untapped. The tap used
  // "*", while the line draws the times sign.
  EXPECT_EQ(screen.solution->GetText(), "6\u00D72-4+1=");
  EXPECT_EQ(screen.manager->playerGameCounter, 0);
  Tap(screen, "9");
  EXPECT_EQ(screen.manager->playerGameCounter, 1);
  EXPECT_EQ(screen.effect->GetText(), "6\u00D72-4+1=9");
  // A right answer moves the finished equation to the effect text and leaves the solution line
  // blank for the next game.
  EXPECT_EQ(screen.solution->GetText(), "");
}

TEST_F(PlayTest, ARightAnswerScoresByTheTimeLeftAndLaysOutTheNextGame) {
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6, GAME_6B});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  Frames(30);  // half a second of the round goes by
  // Read before the taps, which run no frame and so leave the timer as it is. The cast drops the
  // fraction: a reading of 250 would give 2 + 1 = 3.
  int expected = static_cast<int>(screen.timer->timer / 100) + 1;
  for (const char* text : {"3", "+", "4", "*", "2"}) Tap(screen, text);
  // The pointer is kept because the tile itself is inspected after the next game has been laid out
  // on it.
  PostIt* last = screen.manager->FindTile("11");
  ASSERT_NE(last, nullptr);
  last->SetIsTaken();
  EXPECT_EQ(screen.effect->GetText(), "3+4\u00D72=11");
  EXPECT_EQ(MultiplayerManager::Instance().Match->player->GetScore(), expected);
  EXPECT_TRUE(
      log.Contains("GameUIManager: SolutionRight adding score of " + std::to_string(expected)));
  EXPECT_EQ(Sorted(Shown(screen)), Sorted({"8", "-", "3", "-", "2", "3"}));
  // The tapped tile updates its look after the next game released every tile.
  EXPECT_FALSE(last->isTaken());
  EXPECT_EQ(last->image->color.a, 1.0f);
  EXPECT_FALSE(last->mark->ActiveSelf());
  // The first solved equation of a round appears in entry 28 of the list.
  EXPECT_EQ(screen.list->EntryText(28)->GetText(), "3+4\u00D72=11");
}

TEST_F(PlayTest, AWrongAnswerReshufflesTheSameGameAndKeepsTheCounter) {
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  std::vector<std::string> before = Sorted(Shown(screen));
  // An operator last: it stands in a number's place.
  for (const char* text : {"3", "+", "4", "2", "11", "*"}) Tap(screen, text);
  EXPECT_EQ(screen.manager->playerGameCounter, 0);
  std::vector<std::string> after = Shown(screen);
  // The order may differ after the reshuffle, but the tokens must be the same.
  EXPECT_EQ(Sorted(after), before);
  // The equal sign was added to the solution during the attempt and must not come back as a tile.
  EXPECT_EQ(std::count(after.begin(), after.end(), "="), 0);
  EXPECT_EQ(screen.manager->ItemRemaining(), 6);
  EXPECT_TRUE(log.Contains("MultiplayerMatch.PlayerWrongedGame"));
}

TEST_F(PlayTest, ATileTappedTwiceIsTakenOnce) {
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  PostIt* tile = screen.manager->FindTile("3");
  tile->SetIsTaken();
  tile->SetIsTaken();
  // A second tap that counted would make this 3, 3.
  EXPECT_EQ(*GameManager::Instance().solution, Tokens{3});
  EXPECT_FALSE(tile->image->color.a == 1.0f);
  EXPECT_TRUE(tile->mark->ActiveSelf());
}

TEST_F(PlayTest, TimeoutLocksTheTilesAndPostsTheScore) {
  config->ints["Level0_duration"] = 1;
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  Frames(40);
  ASSERT_TRUE(screen.manager->RoundEnded());
  EXPECT_TRUE(screen.timer->timeout);
  for (PostIt* tile : screen.tiles) {
    if (tile->isEnabled()) tile->SetIsTaken();  // the lock keeps every tile
  }
  // The solution exists but is empty: none of the taps on locked tiles added a token.
  EXPECT_TRUE(GameManager::Instance().solution->empty());
  EXPECT_EQ(screen.manager->ItemRemaining(), 6);
  // Reloading after the end must neither unlock the tiles nor deal the game again.
  screen.manager->ReloadCurrentGame();
  for (PostIt* tile : screen.tiles) EXPECT_TRUE(tile->isLocked());
  EXPECT_EQ(screen.manager->ItemRemaining(), 6);
  EXPECT_FALSE(log.Contains("GameUIManager.OnTimeout "));  // a training round
  EXPECT_TRUE(log.Contains("Cannot post high score"));
}

TEST_F(PlayTest, AMatchEndsWithTheWinnerAndATieIsAWin) {
  config->ints["Level0_duration"] = 1;
  Session(0, TYPE_OF_GAME::MATCH, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  MultiplayerMatch& match = *MultiplayerManager::Instance().Match;
  match.player->SetScore(40);
  match.opponent->SetScore(40);
  Frames(40);
  ASSERT_TRUE(screen.manager->RoundEnded());
  EXPECT_TRUE(log.Contains("GameUIManager.OnTimeout "));
  // At 40 to 40 both log lines appear, and the second one names the player as the winner.
  EXPECT_TRUE(log.Contains("MultiplayerMatch.CheckWinner Player loose 40 40"));
  EXPECT_TRUE(log.Contains("MultiplayerMatch.CheckWinner player is winner"));
  // The opponent's score, on the side that did not win, fades to a quarter of full opacity.
  EXPECT_EQ(screen.scores->ScoreOpponentGame->scoreText->color.a, 0.25f);
}

TEST_F(PlayTest, SolvingTheLastGameEndsTheRoundAsATimeout) {
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  Solve(screen);
  EXPECT_EQ(screen.manager->playerGameCounter, 1);
  EXPECT_TRUE(screen.manager->RoundEnded());
  EXPECT_TRUE(screen.timer->timeout);
  for (PostIt* tile : screen.tiles) EXPECT_TRUE(tile->isLocked());
  // The timer stopped with the round: later frames change nothing.
  float left = screen.timer->timer;
  Frames(5);
  EXPECT_EQ(screen.timer->timer, left);
  // A reload after the end must not count the solved game again or move on from it.
  screen.manager->ReloadCurrentGame();
  EXPECT_EQ(screen.manager->playerGameCounter, 1);
}

TEST_F(PlayTest, AnEmptyListEndsTheRoundAtOnce) {
  // With no game to lay out, the first frame already ends the round.
  Session(0, TYPE_OF_GAME::TRAIN, {});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  EXPECT_TRUE(screen.manager->RoundEnded());
}

TEST_F(PlayTest, PauseOpensSelectWithoutPosting) {
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  Tap(screen, "3");
  // Clearing the log limits the negative checks below to what the pause itself writes.
  log.Clear();
  runtime.NotifyPause(true);
  // Losing focus follows the pause, and the two together must still open Select just once.
  runtime.NotifyFocus(false);
  Frame();
  EXPECT_EQ(loads, std::vector<std::string>{"Select"});
  EXPECT_TRUE(log.Contains("GameUIManager: Paused application"));
  EXPECT_FALSE(log.Contains("Cannot post high score"));
  EXPECT_FALSE(log.Contains("SolutionRight"));
}

TEST_F(PlayTest, TheInterstitialOpensSelectOnceForTwoPresses) {
  engine::GameObject::Create("AdManager").AddComponent<AdManager>();
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  screen.manager->ShowInterstitial();
  screen.manager->ShowInterstitial();
  Frames(3);
  EXPECT_EQ(loads, std::vector<std::string>{"Select"});
  EXPECT_NE(AdManager::Instance(), nullptr);
}

TEST_F(PlayTest, AScreenWithNothingSetToleratesEveryOperation) {
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  // None of the manager's handles is set here, so each call below has to cope with missing tiles,
  // timer, texts and scores.
  auto& bare = Rect("Game", {0, 0}, {10, 10}).AddComponent<GameUIManager>();
  Frame();
  bare.ReloadGameFromUI();
  bare.StartStarsDelayed();
  bare.UpdateOpponentScore(2, 30);
  bare.InsertSolution();
  bare.OnTimeout();
  Frames(90);
  EXPECT_TRUE(bare.RoundEnded());
  EXPECT_EQ(bare.FindTile("3"), nullptr);
  // No AdManager was created in this test, and Select must open all the same.
  bare.ShowInterstitial();
  Frame();
  EXPECT_EQ(loads, std::vector<std::string>{"Select"});
}

struct PenaltyCase {
  int solvedScore;  // the score of the solved game, which sets the penalty
  int scoreBefore;
  int scoreAfter;
};

class PenaltyTest : public PlayTest, public testing::WithParamInterface<PenaltyCase> {};

TEST_P(PenaltyTest, AWrongAnswerCostsAFifthOfTheLastSolvedGame) {
  const PenaltyCase& c = GetParam();
  Session(0, TYPE_OF_GAME::TRAIN, {GAME_6});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  MultiplayerMatch& match = *MultiplayerManager::Instance().Match;
  match.PlayerSolvedGame(c.solvedScore, 1);
  EXPECT_EQ(match.scoreForWrong, c.solvedScore / 5);
  // Set after PlayerSolvedGame, so the case starts from scoreBefore whatever that call did to the
  // score.
  match.player->score = c.scoreBefore;
  for (const char* text : {"3", "+", "4", "2", "11", "*"}) Tap(screen, text);
  EXPECT_EQ(match.player->GetScore(), c.scoreAfter);
}

// The penalty is a whole-number division: 37 / 5 = 7, so 100 becomes 93 and 8 becomes 1. From 7
// the result would be 0, and the score stays at 7. A solved score of 4 gives 4 / 5 = 0, which
// costs nothing.
INSTANTIATE_TEST_SUITE_P(Scores, PenaltyTest,
                         testing::Values(PenaltyCase{37, 100, 93}, PenaltyCase{37, 7, 7},
                                         PenaltyCase{37, 8, 1}, PenaltyCase{4, 50, 50}));

}  // namespace
}  // namespace play::test
