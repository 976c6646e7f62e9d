/*
 * Tests the grouping of score digits and the profile screen's way from the stored preferences to
 * its texts and back. Build puts the components on game objects and runs a frame, after which the
 * texts and the name field show what the store holds, so a test sets its preferences before
 * calling it. Submitting goes the other way, from the field through InputFieldManager into the
 * store. Editing makes NameValidatorAPI hide its marks.
 */
#include <climits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/input_field.h"
#include "shell/input_field_manager.h"
#include "shell/name_validator_api.h"
#include "shell/player_info_manager.h"
#include "shell/player_prefs_manager.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using engine::GameObject;

TEST(GroupDigits, CommasEveryThreeDigitsFromTheRight) {
  struct Case {
    std::int64_t value;
    const char* shown;
  };
  // In -1234 the sign must not count as a digit when the commas are placed. INT64_MIN has no
  // positive counterpart in 64 bits, so it catches a grouping that simply negates the value first.
  for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"},
                        Case{1234, "1,234"}, Case{1234567, "1,234,567"}, Case{-1234, "-1,234"},
                        Case{INT64_MIN, "-9,223,372,036,854,775,808"}}) {
    EXPECT_EQ(PlayerInfoManager::GroupDigits(c.value), c.shown);
  }
}

// The profile screen: the two read-only texts and the name field with its marks.
class ProfileTest : public ShellTest {
 protected:
  // Can run twice in one test: it makes new objects beside the earlier ones and points the
  // fixture's handles at the new ones.
  void Build() {
    GameObject& info = GameObject::Create("PlayerInfoManager");
    auto& manager = info.AddComponent<PlayerInfoManager>();
    manager.playerId = engine::Handle<engine::ui::Text>(
        &GameObject::Create("PlayerId").AddComponent<engine::ui::Text>());
    manager.playerScore = engine::Handle<engine::ui::Text>(
        &GameObject::Create("PlayerScore").AddComponent<engine::ui::Text>());
    id = manager.playerId;
    score = manager.playerScore;

    GameObject& holder = GameObject::Create("Name");
    // The field sits on a child of the object that carries both managers, and neither is given it
    // here; they have to find it themselves by the end of the frame below.
    GameObject& object = GameObject::Create("Field", holder.GetHandle());
    field = engine::Handle<engine::ui::InputField>(&object.AddComponent<engine::ui::InputField>());
    saver = engine::Handle<InputFieldManager>(&holder.AddComponent<InputFieldManager>());
    auto& validator = holder.AddComponent<NameValidatorAPI>();
    validator.good = GameObject::Create("Good").GetHandle();
    validator.chill = GameObject::Create("Chill").GetHandle();
    validator.chill->SetActive(false);
    checker = engine::Handle<NameValidatorAPI>(&validator);
    Frames(1);
  }

  engine::Handle<engine::ui::Text> id, score;
  engine::Handle<engine::ui::InputField> field;
  engine::Handle<InputFieldManager> saver;
  engine::Handle<NameValidatorAPI> checker;
};

TEST_F(ProfileTest, AFreshInstallShowsANewIdentifierAZeroScoreAndAnEmptyName) {
  Build();
  // The identifier (36 characters) shows as its first 8 and an ellipsis; a tap copies it whole.
  EXPECT_EQ(id->GetText().size(), 8u + std::string("…").size());
  EXPECT_EQ(id->GetText().substr(8), "…");
  // These 12 characters come back whole, so being longer than the 8 shown of an identifier is not
  // enough to be shortened.
  EXPECT_EQ(PlayerInfoManager::ShortId("a1b2c3d4e5f6"), "a1b2c3d4e5f6");
  EXPECT_EQ(score->GetText(), "0");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(saver->inputField, field) << "found below its own object";
  EXPECT_EQ(checker->nameInputField, field);
  // Kept as a copy of the text, because the second Build points the id handle at another object.
  const std::string first = id->GetText();

  RestartStore();
  PlayerPrefsManager::SetPlayerScore(1234);
  Build();
  EXPECT_EQ(id->GetText(), first);
  EXPECT_EQ(score->GetText(), "1,234");
}

TEST_F(ProfileTest, SubmittingStoresTheNameAndEditingHidesTheMarks) {
  PlayerPrefsManager::SetName("Ada");
  Build();
  EXPECT_EQ(field->text(), "Ada");
  field->SetText("Grace");
  saver->OnTextSubmitted();
  EXPECT_EQ(PlayerPrefsManager::GetName(), "Grace");
  EXPECT_EQ(CountLines("Testo inserito: Grace"), 1);
  // GetName returns an empty string both for a stored empty name and for no name, so HasKey is
  // what tells the two apart.
  field->SetText("");
  saver->OnTextSubmitted();
  EXPECT_EQ(PlayerPrefsManager::GetName(), "");
  EXPECT_TRUE(engine::Preferences::Shared().HasKey("playerName")) << "an empty name is stored";

  checker->good->SetActive(true);
  checker->OnTextEdit();
  EXPECT_FALSE(checker->good->ActiveSelf());
  EXPECT_FALSE(checker->chill->ActiveSelf()) << "already hidden, still hidden";
  checker->OnTextSubmitted();
}

}  // namespace
}  // namespace shell_test
