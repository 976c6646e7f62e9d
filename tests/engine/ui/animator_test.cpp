/*
 * Checks keyed curves and the Animator that plays clips of them on an object and its children.
 * Clips name their target by path, with the empty path for the animator's own object; states wrap
 * clips, and Play starts one by name. Each test then steps whole frames and compares the animated
 * fields with values worked out from the keys. Time adds up across the calls within a test, so
 * later expectations depend on the earlier ones.
 */
#include "engine/ui/animator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

TEST(Curve, InterpolatesLinearlyAndHoldsItsEnds) {
  Curve curve{{0.5f, 3}, {0, 1}, {1, 3}, {2, -1}};  // keys sorted on insertion
  struct Case {
    float time, value;
  };
  // At 0.25 the value is halfway from 1 to 3, so 2; at 1.5 it is halfway from 3 to -1, so 1. Times
  // before 0 or after 2 take the nearest end key.
  for (Case c : {Case{-1, 1}, Case{0, 1}, Case{0.25f, 2}, Case{0.75f, 3}, Case{1.5f, 1},
                 Case{2, -1}, Case{9, -1}}) {
    EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << c.time;
  }
  EXPECT_FLOAT_EQ(curve.Duration(), 2);
  EXPECT_FLOAT_EQ(Curve{}.Evaluate(1), 0);
}

class AnimatorTest : public test::UiTest {
 protected:
  AnimatorTest() {
    GameObject& object = Rect("Solution", {0, 0}, {200, 50});
    text = &object.AddComponent<Text>();
    rect = object.GetComponent<RectTransform>();
    animator = &object.AddComponent<Animator>();
    Rect("Star", {0, 0}, {10, 10}, &object);
    star = object.FindChild("Star");
  }
  // Frames of 1/60 s.
  void Seconds(float seconds) {
    // Adding a half rounds to the nearest frame, so a product just under a whole number, such as
    // 5.9999, doesn't lose one.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Frame();
  }

  Text* text = nullptr;
  RectTransform* rect = nullptr;
  Animator* animator = nullptr;
  GameObject* star = nullptr;
};

TEST_F(AnimatorTest, PlaysAOnceStateOverGameTimeAndChainsToTheNext) {
  AnimationClip pop;
  pop.AddScale("", {{0, 1}, {0.25f, 1.25f}, {0.5f, 1}})
      .AddColor("", {{0, Color::Hex(0x2A9D8F)}, {0.5f, Color::Hex(0x2A9D8F, 0)}})
      .Add("Star", AnimatedProperty::Active, {{0, 1}, {0.25f, 1}, {0.26f, 0}});
  AnimationClip rest;
  rest.Add("", AnimatedProperty::Rotation, {{0, 0}, {1, 90}});
  animator->AddState("SolutionRight", pop, false, "Rest");
  animator->AddState("Rest", rest);
  std::vector<std::string> ended;
  animator->stateEnded.Add([&](const std::string& name) { ended.push_back(name); });

  // Switched off first, so that only Play itself can explain the star being active on the next
  // check.
  star->SetActive(false);
  ASSERT_TRUE(animator->Play("SolutionRight"));
  EXPECT_TRUE(star->ActiveSelf()) << "the first frame applies at once";
  Seconds(0.25f);
  EXPECT_NEAR(rect->layout.localScale.x, 1.25f, 1e-3);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-3);
  Seconds(0.1f);
  EXPECT_FALSE(star->ActiveSelf());
  // At 0.35 s the scale is 0.1 s into its 0.25 s fall from 1.25 to 1: 1.25 - 0.25 × 0.4 = 1.15.
  EXPECT_NEAR(rect->layout.localScale.y, 1.15f, 1e-3);

  // This brings the total to 1 s: 0.5 s of pop, then 0.5 s of rest, or 45 of 90 degrees. A frame
  // turns 1.5 degrees, so the tolerance of 0.5 also shows that no frame is lost at the change of
  // state.
  Seconds(0.15f + 0.5f);  // the pop ends; the rest state runs half a second
  EXPECT_EQ(ended, (std::vector<std::string>{"SolutionRight"}));
  EXPECT_EQ(animator->CurrentState(), "Rest");
  EXPECT_NEAR(rect->layout.localScale.x, 1, 1e-3);
  // Rest has no colour or scale curve, so both keep the pop's last values.
  EXPECT_NEAR(text->color.a, 0, 1e-3);
  EXPECT_NEAR(rect->layout.rotation, 45, 0.5);
  Seconds(1);
  EXPECT_TRUE(animator->Finished());
  EXPECT_FLOAT_EQ(rect->layout.rotation, 90);
}

TEST_F(AnimatorTest, LoopsWrapAndTimeScaleCounts) {
  AnimationClip spin;
  spin.Add("", AnimatedProperty::Rotation, {{0, 0}, {1, 360}});
  spin.AddOffset("", {{0, {0, 0}}, {1, {100, -50}}});
  animator->AddState("BackRotate", spin, true);
  animator->Play("BackRotate");
  // 1.5 s in a clip of 1 s wraps to 0.5: half of 360 degrees and half of the offset.
  Seconds(1.5f);
  EXPECT_NEAR(rect->layout.rotation, 180, 0.5);
  EXPECT_NEAR(rect->layout.anchoredPosition.x, 50, 0.2);
  EXPECT_FALSE(animator->Finished());

  runtime.GetTime().timeScale = 0;
  Seconds(0.5f);
  EXPECT_NEAR(rect->layout.rotation, 180, 0.5) << "paused game time";
  animator->useUnscaledTime = true;
  // Unscaled time runs on from 0.5 to 0.75, so 270 degrees; the half second spent paused is not
  // made up.
  Seconds(0.25f);
  EXPECT_NEAR(rect->layout.rotation, 270, 0.5);
  runtime.GetTime().timeScale = 1;
}

TEST_F(AnimatorTest, RefusesUnknownStatesAndStopsWhenDisabled) {
  LogCapture log;
  EXPECT_FALSE(animator->Play("Nope"));
  EXPECT_TRUE(log.Contains("no state 'Nope'"));
  EXPECT_EQ(animator->CurrentState(), "");

  AnimationClip grow;
  grow.AddScale("", {{0, 1}, {1, 2}});
  // One path that finds no object must not stop the clip's other curves, as the scale checks below
  // show.
  grow.Add("Missing/Child", AnimatedProperty::Alpha, {{0, 1}, {1, 0}});  // ignored
  animator->AddState("Grow", grow);
  animator->Play("Grow");
  Seconds(0.5f);
  // Disabling holds the clip at 0.5 s, scale 1.5. Enabling resumes from there and doesn't restart,
  // so 0.25 s more gives 1.75.
  animator->SetEnabled(false);
  Seconds(0.5f);
  EXPECT_NEAR(rect->layout.localScale.x, 1.5f, 1e-3);
  animator->SetEnabled(true);
  Seconds(0.25f);
  EXPECT_NEAR(rect->layout.localScale.x, 1.75f, 1e-3);
}

}  // namespace
}  // namespace engine::ui
