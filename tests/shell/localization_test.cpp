/*
 * Checks how label texts are looked up by key in a language file, and what remains when that file
 * is missing or faulty. A test writes lang/NAME.json into a temporary folder; the manager reads it
 * on the first lookup or on LoadLocalizedText, and its map then serves direct lookups, the helpers
 * that fill a Text, and the LocalizedText component. The data folder and the language override are
 * static, so the fixture sets them before it creates the manager and resets them afterwards.
 * Counted log lines show how often a load ran.
 */
#include <fstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/application.h"
#include "engine/ui/text.h"
#include "shell/localization_manager.h"
#include "shell/localized_text.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

class LocalizationTest : public ShellTest {
 protected:
  LocalizationTest() {
    // Write opens its files in this folder, and a file stream does not create missing folders.
    std::filesystem::create_directories(assets.Path() / "lang");
    LocalizationManager::SetDataFolder(assets.Path());
    engine::Application::SetLanguageOverride("italian");
    manager =
        &engine::GameObject::Create("LocalizationManager").AddComponent<LocalizationManager>();
  }
  ~LocalizationTest() override {
    // Both settings outlive the manager, and a later test would otherwise look in a folder that is
    // already gone.
    LocalizationManager::SetDataFolder({});
    engine::Application::SetLanguageOverride("");
  }
  // The stream is a temporary, so the file is closed when the statement ends and the manager can
  // read it at once.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(assets.Path() / "lang" / name) << text;
  }

  TempFolder assets;
  LocalizationManager* manager = nullptr;
};

// The extra "note" member must not disturb the load, and the blank in front of "punti" must
// survive it, because appending adds no space of its own.
constexpr const char* ITALIAN = R"({"items": [{"key": "play", "value": "Gioca"},
  {"key": "help", "value": "Aiuto", "note": "ignored"}, {"key": "score", "value": " punti"}]})";

TEST_F(LocalizationTest, ALookupBeforeAnyLoadLoadsTheDeviceLanguageOnce) {
  Write("ITALIAN.json", ITALIAN);
  // Filled beforehand so that the checks can tell a lookup that writes its result from one that
  // leaves the string alone.
  std::string text = "stale";
  EXPECT_TRUE(manager->GetLocalizedValue("play", text));
  EXPECT_EQ(text, "Gioca");
  // A miss returns false and also empties the string. It does not load again either: the count of
  // loads below is still 1 after both lookups.
  EXPECT_FALSE(manager->GetLocalizedValue("missing", text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(CountLines("Loading localization file ITALIAN"), 1);
  EXPECT_EQ(CountLines("Checking file path " + (assets.Path() / "lang" / "ITALIAN.json").string()),
            1);
  EXPECT_EQ(CountLines("Data loaded, dictionary contains: 3 entries"), 1);
  EXPECT_TRUE(manager->GetIsReady());

  auto& label = engine::GameObject::Create("Label").AddComponent<engine::ui::Text>();
  label.SetText("Score:");
  EXPECT_TRUE(manager->AppendLocalizedValue("score", &label));
  EXPECT_EQ(label.GetText(), "Score: punti");
  // Unlike the plain lookup, a missing key leaves the label's text as it was and adds a line to
  // the log.
  EXPECT_FALSE(manager->UpdateLocalizedValue("nope", &label));
  EXPECT_EQ(label.GetText(), "Score: punti");
  EXPECT_EQ(CountLines("Can't find localization string for nope"), 1);
}

TEST_F(LocalizationTest, LocalizedTextReplacesItsDesignedTextOnItsFirstFrame) {
  Write("ITALIAN.json", ITALIAN);
  auto make = [](const std::string& key) -> engine::ui::Text& {
    engine::GameObject& object = engine::GameObject::Create(key);
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetText("designed");
    // The key is set after the component was added, so the component cannot look it up while being
    // added; it has to wait for its first frame.
    object.AddComponent<LocalizedText>().key = key;
    return text;
  };
  engine::ui::Text& found = make("help");
  engine::ui::Text& missing = make("absent");
  Frames(1);
  EXPECT_EQ(found.GetText(), "Aiuto");
  EXPECT_EQ(missing.GetText(), "designed");
}

TEST_F(LocalizationTest, NamesThatAreNotPlainWordsNameNoFile) {
  // This file does exist, so "../lang/ENGLISH" would reach it if the name were simply pasted into
  // a path. The lookup of "k" shows that it was not read.
  Write("ENGLISH.json", R"({"items": [{"key": "k", "value": "v"}]})");
  for (std::string name : {"../lang/ENGLISH", "ENG LISH", "", "ENGLISH.json", "/etc/x"}) {
    log.Clear();
    manager->LoadLocalizedText(name);
    std::string text;
    EXPECT_FALSE(manager->GetLocalizedValue("k", text)) << name;
    // The warning is the one line logged, so the lookup after a refused name did not start a load
    // of the device language.
    ASSERT_EQ(log.Count(), 1u) << name;
    EXPECT_TRUE(log.Contains("Cannot find file!")) << name;
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  }
  std::filesystem::create_directories(assets.Path() / "lang" / "FOLDER.json");
  manager->LoadLocalizedText("FOLDER");  // not a regular file
  EXPECT_TRUE(log.Contains("Cannot find file!"));
  EXPECT_TRUE(manager->GetIsReady());
}

TEST_F(LocalizationTest, AFaultyFileEndsTheLoadWithWhatWasReadBefore) {
  // Items are taken in order: "a" and "b" are stored, the second "a" ends the load, and "c" is
  // never reached.
  Write("DUP.json", R"({"items": [{"key": "a", "value": "1"}, {"key": "b", "value": "2"},
                                  {"key": "a", "value": "3"}, {"key": "c", "value": "4"}]})");
  EXPECT_THROW(manager->LoadLocalizedText("DUP"), LocalizationError);
  EXPECT_FALSE(manager->GetIsReady()) << "a load that fails doesn't count as finished";
  std::string text;
  EXPECT_TRUE(manager->GetLocalizedValue("b", text));
  EXPECT_FALSE(manager->GetLocalizedValue("c", text));
  EXPECT_EQ(CountLines("Loading localization file ITALIAN"), 0) << "the partial map is used";

  struct Bad {
    const char* name;
    std::string text;
  };
  // Each file fails at another point: the syntax, the missing "items", a key that is a number, and
  // 100 nested arrays. The last one fails although they stand under a member that is not otherwise
  // used.
  const Bad files[] = {
      {"NOTJSON", "{items: ["},
      {"NOITEMS", R"({"entries": []})"},
      {"BADITEM", R"({"items": [{"key": 1, "value": "x"}]})"},
      {"DEEP", R"({"items": [], "x": )" + std::string(100, '[') + std::string(100, ']') + "}"}};
  for (const Bad& bad : files) {
    Write(std::string(bad.name) + ".json", bad.text);
    EXPECT_THROW(manager->LoadLocalizedText(bad.name), LocalizationError) << bad.name;
    // The "b" left over from DUP is gone, so a load clears the old map even when it then fails.
    EXPECT_FALSE(manager->GetLocalizedValue("b", text)) << bad.name << ": the map is empty";
  }
  Write("HUGE.json", std::string(LocalizationManager::MAX_FILE_BYTES + 1, ' '));
  EXPECT_THROW(manager->LoadLocalizedText("HUGE"), LocalizationError);
}

TEST_F(LocalizationTest, ASecondManagerDestroysItself) {
  Frames(1);
  // A handle turns null when its object is destroyed, where a plain pointer would dangle.
  engine::Handle<LocalizationManager> copy(
      &engine::GameObject::Create("LocalizationManager").AddComponent<LocalizationManager>());
  Frames(1);
  EXPECT_EQ(LocalizationManager::instance(), manager);
  EXPECT_EQ(copy.Get(), nullptr);
}

}  // namespace
}  // namespace shell_test
