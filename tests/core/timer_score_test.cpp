/*
 * Checks the round's countdown and the animated score line, along with the number format the score
 * uses. The timer tests load a time, advance frames and watch the text, the one-shots recorded by
 * a silent audio backend and the count of timeout events. The score tests set a target and collect
 * the values shown on the way to it. Times are loaded in seconds but kept in milliseconds.
 */
#include <memory>
#include <string>
#include <vector>

#include "core/rules/game_manager.h"
#include "core/rules/number_format.h"
#include "core/score.h"
#include "core/timer.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sounds.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

TEST(TimerDisplay, ReadsMinutesAndRoundedSeconds) {
  struct Case {
    float ms;
    const char* shown;
  };
  // Seconds are rounded, not cut: 4499 ms reads 4 and 500 ms reads 1. Rounding comes before the
  // split into minutes, so 59600 ms reads 01:00 and never 00:60.
  const std::vector<Case> cases{{60000, "01:00"}, {65432, "01:05"}, {5400, "00:05"},
                                {4499, "00:04"},  {500, "00:01"},   {59600, "01:00"},
                                {125000, "02:05"}};
  for (const Case& c : cases) EXPECT_EQ(Timer::Format(c.ms), c.shown) << c.ms;
}

class TimerTest : public PlayTest {
 protected:
  TimerTest() {
    // Members are built before the constructor body runs, so the backend exists here, and it is
    // made current before the audio source is added.
    engine::AudioBackend::SetCurrent(audio);
    GameObject& object = Rect("Timer", {0, 0}, {200, 60});
    timer = &object.AddComponent<Timer>();
    text = &Rect("Text", {0, 0}, {200, 60}, &object).AddComponent<engine::ui::Text>();
    timer->timerText = engine::Handle<engine::ui::Text>(text);
    source = &object.AddComponent<engine::AudioSource>();
    timer->audioSource = engine::Handle<engine::AudioSource>(source);
    timer->beep = engine::Sounds::Click();
    subscription = timer->OnTimeout.Subscribe([this](Timer&) { ++timeouts; });
  }
  ~TimerTest() override { engine::AudioBackend::SetCurrent(nullptr); }

  // Counts over the whole history, so a test notices a new beep by comparing with the count it saw
  // before.
  int OneShots() const {
    int count = 0;
    for (const auto& played : audio->History()) count += played.oneShot ? 1 : 0;
    return count;
  }

  using GameObject = engine::GameObject;
  std::shared_ptr<engine::NullAudioBackend> audio = std::make_shared<engine::NullAudioBackend>();
  Timer* timer = nullptr;
  engine::ui::Text* text = nullptr;
  engine::AudioSource* source = nullptr;
  engine::Subscription subscription;
  int timeouts = 0;
};

TEST_F(TimerTest, BeepsSixTimesInTheLastSecondsAndEndsOnce) {
  Frame();
  timer->LoadTimer(60);
  EXPECT_EQ(text->GetText(), "01:00");
  // Skips most of the minute. 5990 ms still reads 00:06, so the first beep is expected once the
  // text reaches 00:05.
  timer->timer = 5990;
  std::vector<std::string> beeped;
  int shots = 0;
  // The frame limit keeps the test from hanging if the timeout never comes.
  for (int frame = 0; frame < 400 && timeouts == 0; ++frame) {
    Frame();
    if (OneShots() > shots) {
      shots = OneShots();
      beeped.push_back(text->GetText());
    }
  }
  EXPECT_EQ(beeped,
            (std::vector<std::string>{"00:05", "00:04", "00:03", "00:02", "00:01", "00:00"}));
  EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1}));
  // The round ends with up to half a second left, which is when the rounded text reaches 00:00.
  EXPECT_LE(timer->timer, 500);
  // More frames after the end must not raise the event again.
  Frames(10);
  EXPECT_EQ(timeouts, 1);
}

// The clip governs both the beep and the red text, but the timeout comes without it.
TEST_F(TimerTest, NoBeepOrRedWithoutTheClip) {
  timer->beep.reset();
  Frame();
  timer->LoadTimer(3);
  Frames(200);
  EXPECT_EQ(OneShots(), 0);
  EXPECT_EQ(text->color, (engine::Color{0, 0, 0, 1}));  // coloured black at the first frame
  EXPECT_EQ(timeouts, 1);
}

TEST_F(TimerTest, AZeroRoundEndsAtTheFirstUpdate) {
  Frame();
  timer->LoadTimer(0);
  Frame();
  EXPECT_EQ(timeouts, 1);
}

TEST_F(TimerTest, ScoresByTheTenthsLeftTimesTheLevel) {
  struct Case {
    int level;
    int score;
  };
  timer->LoadTimer(60);
  // 47660 ms are left, which is 476 whole tenths. The expected scores are 476 * 10 + 1 for level
  // 2, 476 * 3 + 1 for level 1 and 476 * 1 + 1 for level 0. No frame runs in between, so the time
  // stands still.
  timer->timer = 60000 - 12340;  // 12.34 s into the round
  for (Case c : {Case{2, 4761}, Case{1, 1429}, Case{0, 477}}) {
    GameManager::Instance().level = c.level;
    EXPECT_EQ(timer->GetSplitTimeScore(), c.score) << c.level;
  }
}

class ScoreTest : public PlayTest {
 protected:
  ScoreTest() {
    engine::GameObject& object = Rect("Score", {0, 0}, {200, 60});
    score = &object.AddComponent<Score>();
    text = &object.AddComponent<engine::ui::Text>();
    score->scoreText = engine::Handle<engine::ui::Text>(text);
    name = &Rect("Name", {0, 0}, {200, 60}, &object).AddComponent<engine::ui::Text>();
    score->playerNameText = engine::Handle<engine::ui::Text>(name);
    Frame();
  }
  // The values shown after each step until the counter stops (or 40 steps).
  std::vector<int> Steps() {
    std::vector<int> shown;
    int last = score->actualScore;
    // A step may take several frames, so only changes are recorded. The limit also ends the loop
    // when the counter never stops, as happens with an unchanged score.
    for (int frame = 0; frame < 200 && score->isScoreUpdating; ++frame) {
      Frame();
      if (score->actualScore != last) shown.push_back(last = score->actualScore);
    }
    return shown;
  }

  Score* score = nullptr;
  engine::ui::Text* text = nullptr;
  engine::ui::Text* name = nullptr;
};

TEST_F(ScoreTest, CountsUpInAtMostTwentySteps) {
  score->SetScore(100);
  std::vector<int> steps = Steps();
  ASSERT_EQ(steps.size(), 20u);
  // 100 in 20 steps makes 5 a step; 7 is less than 20, so it goes up by 1 and needs only 7 steps.
  EXPECT_EQ(steps.front(), 5);
  EXPECT_EQ(steps.back(), 100);
  // Counting starts from the value shown, so it is set back to 0 for the next run.
  score->actualScore = 0;
  score->SetScore(7);
  EXPECT_EQ(Steps(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  score->SetScore(1234);
  Steps();
  EXPECT_EQ(text->GetText(), "1,234");
}

TEST_F(ScoreTest, TheSameValueKeepsAnimatingWithoutChange) {
  score->SetScore(0);
  Frames(30);
  EXPECT_TRUE(score->isScoreUpdating);
  EXPECT_EQ(score->actualScore, 0);
  EXPECT_EQ(text->GetText(), "0");
}

TEST_F(ScoreTest, TheNameLineHoldsThirtyCharactersTrimmed) {
  score->SetPlayerName(std::string(35, 'a'));
  EXPECT_EQ(name->GetText(), std::string(30, 'a'));
  // Exactly 30 characters with the spaces, so the length limit removes nothing and only the
  // trimming shortens it.
  score->SetPlayerName(std::string(27, 'b') + "   ");
  EXPECT_EQ(name->GetText(), std::string(27, 'b'));
  score->SetPlayerName("");
  EXPECT_EQ(name->GetText(), "");
}

TEST(NumberFormat, GroupsThousandsWithCommas) {
  EXPECT_EQ(FormatThousands(1234), "1,234");
  EXPECT_EQ(FormatThousands(999), "999");
  // Groups are counted from the right, so the first one may be shorter than three digits.
  EXPECT_EQ(FormatThousands(12345678), "12,345,678");
  EXPECT_EQ(FormatThousands(-1234), "-1,234");
  EXPECT_EQ(FormatThousands(0), "0");
}

}  // namespace
}  // namespace play::test
