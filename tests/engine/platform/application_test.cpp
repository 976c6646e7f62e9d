/*
 * Checks application and screen state that is shared by the whole process: the language and where
 * it comes from, the quit request, and the announced changes of size and sleep timeout. An
 * override decides the language if one is set, otherwise the first non-empty locale variable does.
 * Because this state outlives a test, the tests put back what they change, or later ones would
 * start from it.
 */
#include "engine/platform/application.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {

// The part before the first "_" or "-" decides, in upper or lower case, so "pt-BR" gives
// Portuguese and "IT_it" Italian. Region and encoding don't matter, and "C", "POSIX", an empty
// text or an unknown code fall back to English.
TEST(Application, LanguageFromLocale) {
  struct Case {
    const char* locale;
    const char* language;
  };
  for (const Case& c : std::vector<Case>{
           {"it_IT.UTF-8", "Italian"},
           {"fr_FR", "French"},
           {"de_DE@euro", "German"},
           {"es", "Spanish"},
           {"pt-BR", "Portuguese"},
           {"en_GB.UTF-8", "English"},
           {"nb_NO.UTF-8", "Norwegian"},
           {"IT_it", "Italian"},
           {"ca_ES", "Catalan"},
           {"C", "English"},
           {"C.UTF-8", "English"},
           {"POSIX", "English"},
           {"", "English"},
           {"xx_YY.UTF-8", "English"},
           {"_", "English"},
       }) {
    EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.language) << c.locale;
  }
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  // From the strongest to the weakest. Both saved_ and the values in Set are matched to these
  // names by index, so the three must keep the same order.
  static constexpr const char* NAMES[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* name : NAMES) {
      const char* value = std::getenv(name);
      // The text is copied because a later setenv may invalidate what getenv returned. An unset
      // variable is kept as nullopt, apart from an empty one, so that TearDown can unset it again.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(NAMES[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(NAMES[i]);
      }
    }
    // The override isn't part of the environment: left in place, it would still beat the locale in
    // later tests.
    Application::SetLanguageOverride("");
  }
  // A null argument unsets its variable, while "" sets it to an empty text; the tests need both
  // cases.
  static void Set(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(NAMES[i], values[i], 1);
      } else {
        unsetenv(NAMES[i]);
      }
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, FirstNonEmptyVariableWins) {
  Set(nullptr, nullptr, nullptr);
  EXPECT_EQ(Application::SystemLanguage(), "English");
  Set(nullptr, nullptr, "it_IT.UTF-8");
  EXPECT_EQ(Application::SystemLanguage(), "Italian");
  // An empty LC_ALL is passed over like an unset one, so LC_MESSAGES decides.
  Set("", "fr_FR.UTF-8", "it_IT.UTF-8");
  EXPECT_EQ(Application::SystemLanguage(), "French");
  Set("de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8");
  EXPECT_EQ(Application::SystemLanguage(), "German");
}

TEST_F(LocaleEnvironment, OverrideBeatsLocaleAndRefusesUnknownNames) {
  Set(nullptr, nullptr, "it_IT.UTF-8");
  // An override may be a language name, in any case, or a locale text as on the next lines.
  EXPECT_TRUE(Application::SetLanguageOverride("SPANISH"));
  EXPECT_EQ(Application::SystemLanguage(), "Spanish");
  EXPECT_TRUE(Application::SetLanguageOverride("pt_PT.UTF-8"));
  EXPECT_EQ(Application::SystemLanguage(), "Portuguese");

  LogCapture log;
  EXPECT_FALSE(Application::SetLanguageOverride("Klingon"));
  EXPECT_TRUE(log.Contains("Klingon"));
  // A refused name leaves the earlier override in force; it doesn't fall back to the locale.
  EXPECT_EQ(Application::SystemLanguage(), "Portuguese");

  EXPECT_TRUE(Application::SetLanguageOverride(""));
  EXPECT_EQ(Application::SystemLanguage(), "Italian");
}

TEST(Application, QuitIsAnnouncedOnceAndReachesTheRuntime) {
  Runtime runtime(std::make_unique<ManualClock>());
  int raised = 0;
  auto subscription = Application::Quitting().Subscribe([&] { ++raised; });
  Application::Quit();
  // The second request changes nothing, so subscribers hear of quitting once and can do their
  // closing work without guarding against a repeat.
  Application::Quit();
  EXPECT_TRUE(Application::QuitRequested());
  EXPECT_TRUE(runtime.QuitRequested());
  EXPECT_EQ(raised, 1);
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::QuitRequested());
}

TEST(Screen, ResizeIsReportedOnChangeOnly) {
  std::vector<std::pair<int, int>> sizes;
  auto subscription = Screen::Resized().Subscribe([&](int w, int h) { sizes.emplace_back(w, h); });
  LogCapture log;
  Screen::SetSize(1024, 768);
  Screen::SetSize(1024, 768);
  // A width or height that isn't positive is refused: the size stays, subscribers hear nothing,
  // and one line is logged. These two calls make the count of 2 below, as the repeated valid size
  // logs nothing.
  Screen::SetSize(0, 768);
  Screen::SetSize(1024, -1);
  EXPECT_EQ(Screen::Width(), 1024);
  EXPECT_EQ(Screen::Height(), 768);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1024, 768}}));
  EXPECT_EQ(log.Count(), 2u);
  // This change reaches the subscriber too, so it has to come after the checks on sizes.
  Screen::SetSize(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
}

TEST(Screen, SleepTimeoutChangeIsReportedForTheBackend) {
  std::vector<SleepTimeout> seen;
  auto subscription =
      Screen::SleepTimeoutChanged().Subscribe([&](SleepTimeout t) { seen.push_back(t); });
  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  // Setting the value already in force raises nothing, so three calls give two reports. The last
  // one also leaves the system setting for later tests.
  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  Screen::SetSleepTimeout(SleepTimeout::SystemSetting);
  EXPECT_EQ(seen,
            (std::vector<SleepTimeout>{SleepTimeout::NeverSleep, SleepTimeout::SystemSetting}));
}

}  // namespace
}  // namespace engine
