// The earned achievement's note: where it shows as the screen changes under it, what holds it
// back, and its fade in place with reduce motion.

#include <string>

#include "core/achievement_toast.h"
#include "engine/core/game_object.h"
#include "services/gpg_manager.h"
#include "tests/engine/ui/ui_fixture.h"
#include "transitions/motion_settings.h"

namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vec2;
using engine::ui::test::Near;

constexpr int FPS = 60;  // the fixture's manual clock

class AchievementNoteTest : public engine::ui::test::UiTest {
 protected:
  AchievementNoteTest() {
    GameObject& holder = Rect("AchievementToast", {0, 0}, {540, 960});
    GameObject& made = Rect("AchievementCard", {0, 0}, {340, 72}, &holder);
    face = &made.AddComponent<engine::ui::Image>();
    face->color = engine::Color{1, 0.95f, 0.7f, 1};
    GameObject& line = Rect("AchievementTitle", {0, 0}, {250, 36}, &made);
    words = &line.AddComponent<engine::ui::Text>();
    words->color.a = 0.7f;
    toast = &holder.AddComponent<AchievementToast>();
    toast->card = made.GetHandle();
    toast->title = Handle<engine::ui::Text>(words);
    card = &made;
    Frame();  // the note subscribes as it starts
  }
  ~AchievementNoteTest() override { MotionSettings::ForceForThisRun(false); }

  static void Earn(const std::string& title) { GPGManager::AchievementEarned().Raise(title); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * FPS)); }
  AchievementToastSpot& Spot(const std::string& name, Vec2 shown, Vec2 hidden) {
    auto& spot = GameObject::Create(name).AddComponent<AchievementToastSpot>();
    spot.shownCentre = shown;
    spot.hiddenCentre = hidden;
    return spot;
  }
  // The card's centre in page units from the top-left, as the screens place it.
  Vec2 Centre() const {
    Vec2 at = card->GetComponent<engine::ui::RectTransform>()->layout.anchoredPosition;
    return {at.x, -at.y};
  }

  GameObject* card = nullptr;
  engine::ui::Image* face = nullptr;
  engine::ui::Text* words = nullptr;
  AchievementToast* toast = nullptr;
};

TEST_F(AchievementNoteTest, TheNoteTakesThePlaceOfTheMomentAsTheScreenChangesUnderIt) {
  GameObject& round = Spot("Round", {198, 585}, {-180, 585}).gameObject();
  Earn("Welcome");
  Frame();
  ASSERT_TRUE(card->ActiveInHierarchy());
  EXPECT_EQ(words->text, "Welcome");
  // On its way in from the page's left edge, then in place.
  Seconds(AchievementToast::SLIDE_SECONDS / 2);
  EXPECT_LT(Centre().x, 198);
  EXPECT_GT(Centre().x, -180);
  EXPECT_NEAR(Centre().y, 585, 0.01f);
  Seconds(AchievementToast::SLIDE_SECONDS);
  EXPECT_TRUE(Near(Centre(), {198, 585}, 0.01f));

  // A card laid over the screen names its own place, made later; gone, the screen's counts again.
  GameObject& result = Spot("Result", {270, 762}, {270, 1010}).gameObject();
  Frame();
  EXPECT_TRUE(Near(Centre(), {270, 762}, 0.01f));
  result.SetActive(false);
  Frame();
  EXPECT_TRUE(Near(Centre(), {198, 585}, 0.01f));
  // A screen without a spot: the top, over its title.
  engine::Destroy(&round);
  Frames(2);
  EXPECT_TRUE(Near(Centre(), toast->shownCentre, 0.01f));
  EXPECT_FLOAT_EQ(face->color.a, 1);

  Seconds(AchievementToast::SHOWN_SECONDS);
  EXPECT_FALSE(card->ActiveInHierarchy());
}

TEST_F(AchievementNoteTest, ASheetOverThePageHoldsTheNotesBackAndEachComesWholeAfter) {
  Earn("Welcome");
  Seconds(2);
  ASSERT_TRUE(card->ActiveInHierarchy());
  GameObject& sheet = Spot("Trophies", {270, 480}, {270, 1010}).gameObject();
  sheet.GetComponent<AchievementToastSpot>()->holds = true;
  Earn("Baby's first points");
  Frame();
  EXPECT_FALSE(card->ActiveInHierarchy());
  Seconds(10);
  EXPECT_FALSE(card->ActiveInHierarchy());

  engine::Destroy(&sheet);
  Frames(2);
  ASSERT_TRUE(card->ActiveInHierarchy());
  EXPECT_EQ(words->text, "Welcome");
  // Its full time again, not the 1.5 s it had left, then the one earned meanwhile.
  Seconds(AchievementToast::SHOWN_SECONDS - 0.2f);
  EXPECT_EQ(words->text, "Welcome");
  EXPECT_TRUE(card->ActiveInHierarchy());
  Seconds(0.4f);
  EXPECT_TRUE(card->ActiveInHierarchy());
  EXPECT_EQ(words->text, "Baby's first points");
  Seconds(AchievementToast::SHOWN_SECONDS + 0.1f);
  EXPECT_FALSE(card->ActiveInHierarchy());
}

TEST_F(AchievementNoteTest, WithReduceMotionTheNoteStaysInItsPlaceAndFades) {
  MotionSettings::ForceForThisRun(true);
  Spot("Round", {198, 585}, {-180, 585});
  Earn("Welcome");
  Frames(2);
  ASSERT_TRUE(card->ActiveInHierarchy());
  EXPECT_TRUE(Near(Centre(), {198, 585}, 0.01f));
  EXPECT_GT(face->color.a, 0);
  EXPECT_LT(face->color.a, 0.5f);
  // Each part keeps its own opacity once faded in: the title's ink stays at 0.7.
  Seconds(AchievementToast::FADE_SECONDS + 0.1f);
  EXPECT_TRUE(Near(Centre(), {198, 585}, 0.01f));
  EXPECT_FLOAT_EQ(face->color.a, 1);
  EXPECT_FLOAT_EQ(words->color.a, 0.7f);
  Seconds(AchievementToast::SHOWN_SECONDS - AchievementToast::FADE_SECONDS - 0.1f -
          AchievementToast::FADE_SECONDS / 2);
  EXPECT_TRUE(Near(Centre(), {198, 585}, 0.01f));
  EXPECT_LT(face->color.a, 0.6f);
  EXPECT_LT(words->color.a, 0.45f);

  // Motion back on: the next note slides, drawn at its full opacity.
  Seconds(1);
  MotionSettings::ForceForThisRun(false);
  Earn("Genius awakens");
  Frame();
  EXPECT_FLOAT_EQ(face->color.a, 1);
  EXPECT_LT(Centre().x, 0);
}

}  // namespace
