/*
 * Checks how a match keeps score and decides its end, first without a score panel and then with
 * one. The manager is a single shared instance that holds the current match; a score change goes
 * from the match through the manager to the panel and the value holder, and the tests read each of
 * these places as well as the log. CreateMatch replaces the match and clears both finished flags,
 * so it has to come before scoring through the manager. End results are left as flags on the
 * panel, which a later frame takes up.
 */
#include <string>

#include "core/rules/errors.h"
#include "core/score.h"
#include "core/timeout_text.h"
#include "engine/core/game_object.h"
#include "multiplayer/common_value_manager.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/scores_manager.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

TEST_F(PlayTest, TrainingMatchHasAPlayerOnly) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.CreateFooMatch();
  ASSERT_TRUE(manager.Match->player);
  EXPECT_FALSE(manager.Match->opponent);
  // 29 is the count this player starts from; solving lowers it, as the next test shows with 29
  // going to 28.
  EXPECT_EQ(manager.Match->player->RightNumber(), 29);
  EXPECT_TRUE(manager.Match->player->IsOnline);
  // The log answers the question "is null", so False means the object exists.
  EXPECT_TRUE(log.Contains("MultiplayerMatch created player is null False opponent is null True"));
  manager.CreateMatch();
  EXPECT_TRUE(manager.Match->opponent);
  EXPECT_TRUE(log.Contains("MultiplayerMatch created player is null False opponent is null False"));
}

// A change is dropped when it would leave zero or less: -5 from 0, 37 taken from 37, and a plain
// set to 0. Setting 12 over 37 passes, so a lower score is fine as long as it is above zero.
TEST_F(PlayTest, ScoringRulesSkipAChangeThatLeavesNothing) {
  PlayerForMultiplayerMatch record(29);
  record.AddScore(-5);
  EXPECT_EQ(record.GetScore(), 0);
  record.AddScore(37);
  record.SubScore(37);
  EXPECT_EQ(record.GetScore(), 37);  // skipped whole, not clamped
  record.SetScore(0);
  EXPECT_EQ(record.GetScore(), 37);
  record.SetScore(12);
  EXPECT_EQ(record.GetScore(), 12);
  record.SolutionSolved();
  EXPECT_EQ(record.RightNumber(), 28);
}

TEST_F(PlayTest, AWrongAnswerBeforeAnySolveChangesAndSendsNothing) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.CreateMatch();
  // Nothing has been solved, so scoreForWrong is still zero and there is nothing to take or send.
  manager.Match->PlayerWrongedGame(0);
  EXPECT_EQ(manager.Match->player->GetScore(), 0);
  EXPECT_FALSE(log.Contains("MultiplayerManager CAN'T find NexaConnector"));
  manager.Match->PlayerSolvedGame(37, 1);
  EXPECT_EQ(manager.Match->scoreForWrong, 7);
  // With no connector in this test, the complaint in the log is the sign that a send was tried.
  // That gives its absence after the early wrong answer a meaning.
  EXPECT_TRUE(log.Contains("MultiplayerManager CAN'T find NexaConnector"));
  EXPECT_TRUE(log.Contains("MultiplayerManager.UpdateScores scoreManager is null"));
  EXPECT_EQ(manager.playerScore, 0);  // no panel: the shown score stays
}

// A match built directly has no player. A wrong answer then throws, while a solve returns before
// it touches scoreForWrong.
TEST_F(PlayTest, WrongWithoutAPlayerIsAnError) {
  MultiplayerMatch match;
  EXPECT_THROW(match.PlayerWrongedGame(1), InvalidOperationError);
  match.PlayerSolvedGame(10, 1);  // does nothing
  EXPECT_EQ(match.scoreForWrong, 0);
}

TEST_F(PlayTest, AnEmptyOrBlankNameIsAnonymous) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  EXPECT_EQ(manager.OpponentName(), "");
  for (const char* name : {"", "   ", "\t"}) {
    manager.SetOpponentName(name);
    EXPECT_EQ(manager.OpponentName(), "AnonymoUs");
  }
  manager.SetOpponentName("Ada");
  EXPECT_EQ(manager.OpponentName(), "Ada");
}

// Wires a panel by hand, with the value holder beside it, then creates the match and runs one
// frame, so tests start with the names already on the panel. The opponent's name is set before
// that frame.
class PanelTest : public PlayTest {
 protected:
  PanelTest() {
    engine::GameObject& holder = engine::GameObject::Create("CommonValueManager");
    values = &holder.AddComponent<CommonValueManager>();
    engine::GameObject& panelObject = Rect("Scores", {0, 0}, {300, 60});
    panel = &panelObject.AddComponent<ScoresManager>();
    // The loop goes over the addresses of the two handles, so the assignment at its end fills the
    // panel's own fields and not copies.
    for (auto slot : {&panel->ScorePlayerGame, &panel->ScoreOpponentGame}) {
      engine::GameObject& display = Rect("Score", {0, 0}, {100, 60}, &panelObject);
      auto& score = display.AddComponent<Score>();
      score.scoreText = engine::Handle<engine::ui::Text>(&display.AddComponent<engine::ui::Text>());
      *slot = engine::Handle<Score>(&score);
    }
    panel->WinnerText =
        engine::Handle<TimeoutText>(&Rect("Result", {0, 0}, {10, 10}).AddComponent<TimeoutText>());
    playerText = &Rect("P", {0, 0}, {100, 60}, &panelObject).AddComponent<engine::ui::Text>();
    panel->playerScoreText = engine::Handle<engine::ui::Text>(playerText);
    MultiplayerManager::Instance().SetOpponentName("Ada");
    MultiplayerManager::Instance().CreateMatch();
    Frame();
  }

  CommonValueManager* values = nullptr;
  ScoresManager* panel = nullptr;
  engine::ui::Text* playerText = nullptr;
};

TEST_F(PanelTest, ShowsBothScoresAndKeepsThemForTheEndPanel) {
  EXPECT_EQ(panel->ScorePlayerGame->playerName, "Your score");
  EXPECT_EQ(panel->ScoreOpponentGame->playerName, "Ada");
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.Match->PlayerSolvedGame(1234, 1);
  // Only the label carries the thousands separator; the holder and the manager keep the plain
  // number.
  EXPECT_EQ(playerText->GetText(), "1,234");
  EXPECT_EQ(values->playerScore, 1234);
  EXPECT_EQ(manager.playerScore, 1234);
  EXPECT_TRUE(log.Contains("ScoresManager.UpdateScores 1234 0"));
}

TEST_F(PanelTest, TheTimeoutMarksTheOpponentOfflineUnlessItHasFinished) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.Match->player->SetScore(10);
  manager.Match->opponent->SetScore(20);
  // The player has 10 against 20 and the opponent has not reported its end, so both the loser and
  // the offline flag are raised.
  manager.PlayerTimeout(true);
  EXPECT_TRUE(panel->OpponentOfflineToDo);
  EXPECT_TRUE(panel->LooserToDo);
  EXPECT_TRUE(log.Contains("MultiplayerMatch.CheckWinner player is looser"));
  EXPECT_FALSE(values->playerIsWinner);
  // The frame consumes the flag. Without it, the last check could not tell a flag raised anew by
  // the late finish from the old one.
  Frame();
  EXPECT_FALSE(panel->OpponentOfflineToDo);
  manager.OpponentFinished(20);
  EXPECT_TRUE(log.Contains("MultiplayerManager OpponentFinished 20"));
  EXPECT_FALSE(panel->OpponentOfflineToDo);
}

// An opponent may end first: nothing is shown before the local end, which then decides with the
// opponent known to be done. The next match knows nothing of that end.
TEST_F(PanelTest, AnOpponentsEarlyEndWaitsForTheLocalEndAndNotForTheNextMatch) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.Match->player->SetScore(30);
  manager.Match->opponent->SetScore(20);
  manager.OpponentFinished(20);
  EXPECT_FALSE(panel->WinnerToDo || panel->LooserToDo || panel->OpponentOfflineToDo);
  EXPECT_FALSE(log.Contains("MultiplayerMatch.CheckWinner"));
  // 30 against 20 now counts as a win, and the opponent is known to be done, so it is not marked
  // offline.
  manager.PlayerTimeout(true);
  EXPECT_TRUE(panel->WinnerToDo);
  EXPECT_FALSE(panel->OpponentOfflineToDo);
  // Takes up the flags of this match, so that the offline flag checked at the end can only come
  // from the next one.
  Frame();
  manager.CreateMatch();
  EXPECT_FALSE(manager.playerFinished || manager.opponentFinished);
  manager.PlayerTimeout(true);
  EXPECT_TRUE(panel->OpponentOfflineToDo);
}

TEST_F(PanelTest, ASecondHolderDestroysItselfAndTheFirstKeepsItsValues) {
  values->playerScore = 77;
  engine::GameObject& later = engine::GameObject::Create("CommonValueManager");
  later.AddComponent<CommonValueManager>();
  // The handle is taken before the frame in which the second holder destroys itself; the reference
  // must not be used after that.
  engine::Handle<engine::GameObject> second = later.GetHandle();
  Frame();
  EXPECT_EQ(CommonValueManager::Instance(), values);
  EXPECT_EQ(values->playerScore, 77);
  EXPECT_EQ(second.Get(), nullptr);
}

}  // namespace
}  // namespace play::test
