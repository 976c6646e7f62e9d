/*
 * Checks how the 29-entry solution list and its scroll view follow the counts of solved games.
 * Entries fill from the bottom, so the n-th answer belongs to entry 29 - n, and the scroll target
 * is a count divided by 28. Match tests set the player's count and then report the opponent's,
 * which refreshes covers, colours and scroll; training tests solve games and look at the texts.
 * ScrollTest drives the scroll view alone, frame by frame.
 */
#include <string>
#include <vector>

#include "core/game_ui_manager.h"
#include "core/rules/common.h"
#include "core/scroll_view_smoothed.h"
#include "core/solution_list_script.h"
#include "engine/ui/scroll_rect.h"
#include "multiplayer/multiplayer_manager.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

constexpr engine::Color GREEN{0, 1, 0, 1};
constexpr engine::Color RED{1, 0, 0, 1};

struct ListCase {
  int player;
  int opponent;
  std::vector<int> covered;
  int firstRed;  // entries from here to 28 are red, 1 up to here green
  float scrolledTo;
};

class SolutionListTest : public PlayTest, public testing::WithParamInterface<ListCase> {};

// Covers lie on the entries the opponent has reached and the player has not. With 2 against 5 the
// player holds 28 and 27 and the opponent 28 to 24, so 26, 25 and 24 are covered. Red starts at 29
// minus the opponent's count, and the scroll goes to the larger count, 5 / 28 in both cases.
TEST_P(SolutionListTest, CoversAndColoursShowTheOpponentsLead) {
  const ListCase& c = GetParam();
  Session(0, TYPE_OF_GAME::MATCH, {{3, -1, 4, -3, 2, -9, 11}});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  // The player's count has to be in place first, because the opponent's report below is what
  // redraws the list from both counts.
  screen.manager->playerGameCounter = c.player;
  screen.manager->UpdateOpponentScore(c.opponent, 50);
  std::vector<int> covered;
  for (int i = 0; i < 29; ++i) {
    if (screen.list->EntryCover(i)->ActiveSelf()) covered.push_back(i);
  }
  EXPECT_EQ(covered, c.covered);
  for (int i = 1; i < 29; ++i) {
    EXPECT_EQ(screen.list->EntryText(i)->color, i >= c.firstRed ? RED : GREEN) << i;
    EXPECT_EQ(screen.list->EntryMark(i)->GetText(), i >= c.firstRed ? "\u2022" : "\u2713");
  }
  EXPECT_EQ(screen.list->EntryMark(0)->GetText(), "");  // entry 0 is never touched
  EXPECT_FLOAT_EQ(screen.scroll->finalValue, c.scrolledTo);
  EXPECT_EQ(MultiplayerManager::Instance().Match->opponent->GetScore(), 50);
}

INSTANTIATE_TEST_SUITE_P(Counters, SolutionListTest,
                         testing::Values(ListCase{2, 5, {24, 25, 26}, 24, 5.0f / 28},
                                         ListCase{5, 2, {}, 27, 5.0f / 28}));

TEST_F(PlayTest, TrainingFillsTheListBottomUpAndScrollsToTheCount) {
  const std::vector<int> game{3, -1, 4, -3, 2, -9, 11};
  Session(0, TYPE_OF_GAME::TRAIN, {game, game, game, game});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  for (int i = 0; i < 3; ++i) Solve(screen);
  EXPECT_EQ(screen.manager->playerGameCounter, 3);
  // The third answer lands in entry 29 - 3 = 26, and entry 25 still shows the placeholder.
  EXPECT_NE(screen.list->EntryText(26)->GetText(), "-");
  EXPECT_EQ(screen.list->EntryText(25)->GetText(), "-");
  EXPECT_FLOAT_EQ(screen.scroll->finalValue, 3.0f / 28);
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(screen.list->EntryCover(i)->ActiveSelf());
  EXPECT_EQ(screen.list->EntryMark(26)->GetText(), "");  // colours untouched in training
}

// Training has no opponent, so refreshing the match fails. The failure ends up in the log instead
// of reaching the caller, and the reported count is kept all the same.
TEST_F(PlayTest, AnOpponentReportWithoutAnOpponentIsLogged) {
  Session(0, TYPE_OF_GAME::TRAIN, {{3, -1, 4, -3, 2, -9, 11}});
  PlayScreen screen = BuildPlayScreen();
  Frame();
  screen.manager->UpdateOpponentScore(4, 90);
  EXPECT_EQ(screen.manager->opponentGameCounter, 4);
  EXPECT_TRUE(log.Contains("MatchRefreshed: Exception occurred - "));
}

class ScrollTest : public PlayTest {
 protected:
  ScrollTest() {
    engine::GameObject& view = Rect("View", {0, 0}, {100, 100});
    rect = &view.AddComponent<engine::ui::ScrollRect>();
    // The content is ten times as high as the view, so there is a range to scroll through.
    engine::GameObject& content = Rect("Content", {0, 0}, {100, 1000}, &view);
    rect->content = engine::Handle<engine::ui::RectTransform>(
        content.GetComponent<engine::ui::RectTransform>());
    scroll = &view.AddComponent<ScrollViewSmoothed>();
    Frame();
  }
  engine::ui::ScrollRect* rect = nullptr;
  ScrollViewSmoothed* scroll = nullptr;
};

TEST_F(ScrollTest, GlidesUpOverASecondAndJumpsDown) {
  scroll->ScrollTo(7);
  Frames(30);
  // The target is 7 / 28 = 0.25, and half a second of frames brings the glide halfway, to 0.125.
  EXPECT_NEAR(scroll->currentValue, 0.125f, 0.01f);
  EXPECT_TRUE(scroll->scroll);
  // 61 frames in all, one more than the glide's second, so that it has surely ended.
  Frames(31);
  EXPECT_FALSE(scroll->scroll);
  EXPECT_FLOAT_EQ(rect->verticalNormalizedPosition(), 0.25f);
  scroll->ScrollTo(3);
  Frame();
  EXPECT_FALSE(scroll->scroll);
  EXPECT_FLOAT_EQ(rect->verticalNormalizedPosition(), 3.0f / 28);
}

TEST_F(ScrollTest, AForcedScrollGoesThereEveryTime) {
  scroll->forcedScroll = 0.5f;
  // Without the forced value these counts would give 0.25 and about 0.71.
  for (int games : {7, 20}) {
    scroll->ScrollTo(games);
    EXPECT_FLOAT_EQ(scroll->finalValue, 0.5f);
  }
}

TEST_F(PlayTest, TheTwentyNinthAnswerFillsEntryZeroAndAThirtiethHasNone) {
  const std::vector<int> game{3, -1, 4, -3, 2, -9, 11};
  Session(0, TYPE_OF_GAME::TRAIN, std::vector<std::vector<int>>(31, game));
  PlayScreen screen = BuildPlayScreen();
  Frame();
  // Setting the count directly skips 28 solved games, so the other entries keep their placeholder
  // and the last loop can expect it everywhere.
  screen.manager->playerGameCounter = 28;
  Solve(screen);
  EXPECT_NE(screen.list->EntryText(0)->GetText(), "-");
  // Entry 0 is put back to the placeholder so that a thirtieth answer written there by mistake
  // would show.
  screen.list->EntryText(0)->SetText("-");
  Solve(screen);
  EXPECT_EQ(screen.manager->playerGameCounter, 30);
  for (int i = 0; i < 29; ++i) EXPECT_EQ(screen.list->EntryText(i)->GetText(), "-") << i;
}

}  // namespace
}  // namespace play::test
