/*
 * Steps the splash screen, the level screen and the version label frame by frame on the fixture's
 * manual clock and checks what they show. Tests put the configuration service, version or level in
 * place first, because scenes are built and components started only as frames are stepped; then
 * they step frames and read texts and toggles through handles. The service, the input, the quit
 * request and the level are process-wide, so the fixtures' destructors reset them for the next
 * test.
 */
#include <climits>
#include <string>

#include "content/config_document.h"
#include "content/remote_config_service.h"
#include "core/rules/game_manager.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/toggle.h"
#include "shell/level_preload_script.h"
#include "shell/splash_loader.h"
#include "shell/ui_version.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using engine::GameObject;

// The halves tell the rounding mode: 98.5 goes down to 98 and 99.5 up to 100, both even, where
// rounding half up would give 99 and 100. Values outside 0 to 100 are pulled to the nearer end.
TEST(SplashText, ShowsTheProgressRoundedHalfToEvenAndClamped) {
  struct Case {
    float progress;
    const char* shown;
  };
  for (const Case& c :
       {Case{42, "Loading 42%"}, Case{99.5f, "Loading 100%"}, Case{98.5f, "Loading 98%"},
        Case{0.5f, "Loading 0%"}, Case{1.5f, "Loading 2%"}, Case{-3, "Loading 0%"},
        Case{130, "Loading 100%"}}) {
    EXPECT_EQ(SplashLoader::ProgressText("Loading", c.progress), c.shown) << c.progress;
  }
  // An empty label still leaves the space before the number.
  EXPECT_EQ(SplashLoader::ProgressText("", 30), " 30%");
}

// A configuration whose fetch takes `seconds` of game time.
class SlowService final : public RemoteConfigService {
 public:
  explicit SlowService(double seconds) : seconds_(seconds) {}
  int GetInt(std::string_view, int fallback) const override { return fallback; }
  // The three level keys get an empty but valid JSON list, so converting the levels succeeds; any
  // other key gives back the caller's fallback.
  std::string GetJson(std::string_view key, std::string_view fallback) const override {
    return key == "Level0" || key == "Level1" || key == "Level2" ? "[]" : std::string(fallback);
  }
  std::string GetJsonConfig() const override { return "{}"; }
  // The delay runs on the engine's clock, so the fetch completes only while frames are stepped: 10
  // seconds need about 600 of them.
  engine::Task<void> FetchConfigsAsync(UserAttributes, AppAttributes) override {
    co_await engine::Delay(seconds_);
    RaiseFetchCompleted({true, "slow", {}});
  }

 private:
  double seconds_;
};

class SplashTest : public ShellTest {
 protected:
  SplashTest() {
    engine::Application::SetVersion("1.4.2");
    auto& scenes = engine::SceneManager::Current();
    // The scene's objects are made when it loads, not here. The callback copies the two handles to
    // the fixture, so `label` and `bundle` are unset until the first frame after LoadScene.
    scenes.RegisterScene("Splash", [this](engine::Scene) {
      GameObject& text = GameObject::Create("Loading");
      auto& shown = text.AddComponent<engine::ui::Text>();
      shown.SetText("Loading");
      auto& version = GameObject::Create("Version").AddComponent<engine::ui::Text>();
      auto& splash = GameObject::Create("SplashLoader").AddComponent<SplashLoader>();
      splash.label = engine::Handle<engine::ui::Text>(&shown);
      splash.bundleText = engine::Handle<engine::ui::Text>(&version);
      label = splash.label;
      bundle = splash.bundleText;
    });
    scenes.RegisterScene("Main", [](engine::Scene) { GameObject::Create("Menu"); });
  }
  // The service is held in a static slot and would otherwise stay current for the next test.
  ~SplashTest() override { RemoteConfigService::SetInstance(nullptr); }

  bool OnMain() { return engine::SceneManager::Current().GetActiveScene().Name() == "Main"; }
  // Frames until "Main" is the active scene (or the limit).
  int FramesToMain(int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1);
      if (OnMain()) return frame;
    }
    // No real count is negative, so a miss also fails the callers' lower bounds.
    return -1;
  }

  engine::Handle<engine::ui::Text> label, bundle;
};

TEST_F(SplashTest, WithNothingToWaitForTheMenuOpensAfterAQuarterSecondMore) {
  RemoteConfigService::SetInstance(std::make_shared<SlowService>(0));
  engine::SceneManager::Current().LoadScene("Splash");
  Frames(2);  // built at the end of the first frame, started on the second
  // The dots of the version set in the fixture are shown as spaces.
  EXPECT_EQ(bundle->GetText(), "1 4 2");
  EXPECT_EQ(engine::Screen::GetSleepTimeout(), engine::SleepTimeout::NeverSleep);
  Frames(29);  // half a second of updates: 40 % at 80 % a second
  EXPECT_EQ(label->GetText(), "Loading 40%");
  // Full progress takes 100 / 80 = 1.25 s, or 75 updates. One frame passed before the first update
  // and 30 updates have run, so the bounds allow 45 to 47 more frames.
  int frames = FramesToMain(120);
  EXPECT_GE(1 + 30 + frames, 1 + 75) << "not before 1.25 s of updates";
  EXPECT_LE(1 + 30 + frames, 1 + 77);
}

TEST_F(SplashTest, ALongFetchHoldsTheLabelAtEightyThenItClimbsToTheMenu) {
  RemoteConfigService::SetInstance(std::make_shared<SlowService>(10));
  engine::SceneManager::Current().LoadScene("Splash");
  // Nine seconds are well past the one second that reaches 80 %, yet one short of the fetch's end,
  // so the label must be standing still here.
  Frames(9 * 60);
  EXPECT_EQ(label->GetText(), "Loading 80%");
  EXPECT_FALSE(OnMain());
  // 60 frames remain until the fetch ends, and the last 20 % at 80 % a second take 15 more; the
  // bound below leaves two spare.
  int frames = FramesToMain(120);
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 60 + 17) << "the fetch ends at 10 s, then at most a quarter second";
}

TEST_F(SplashTest, AFailedFetchStillOpensTheMenu) {
  // The configuration document has no level lists: every level fails to convert, and a fetch
  // of a service that can't start ends without its callback.
  class Down final : public RemoteConfigService {
    int GetInt(std::string_view, int fallback) const override { return fallback; }
    std::string GetJson(std::string_view, std::string_view fallback) const override {
      return std::string(fallback);
    }
    std::string GetJsonConfig() const override { return "{}"; }
    engine::Task<void> InitializeAsync() override {
      throw std::runtime_error("no network");
      // Never reached, but it makes the function a coroutine: the exception then goes to the
      // task's promise instead of straight to the caller.
      co_return;
    }
  };
  RemoteConfigService::SetInstance(std::make_shared<Down>());
  engine::SceneManager::Current().LoadScene("Splash");
  EXPECT_GT(FramesToMain(120), 0);
  EXPECT_TRUE(log.Contains("Exception: no network"));
}

class StartupTest : public ShellTest {
 protected:
  ~StartupTest() override {
    engine::Input::SetCurrent(nullptr);
    engine::Application::ClearQuitRequest();
    GameManager::Instance().level = 0;
  }
};

TEST_F(StartupTest, TheLevelScreenPreselectsTheCurrentLevelAndQuitsOnBack) {
  // The toggle sits on a child, as the script and the check below look for it beneath the level
  // object.
  auto makeLevel = [](const char* name) {
    GameObject& level = GameObject::Create(name);
    GameObject& box = GameObject::Create("Box", level.GetHandle());
    box.AddComponent<engine::ui::Toggle>();
    return level.GetHandle();
  };
  // Set before the first frame, since the selection is made while that frame runs.
  GameManager::Instance().level = 1;
  auto& preload = GameObject::Create("Menu").AddComponent<LevelPreloadScript>();
  preload.Level0 = makeLevel("Level0");
  preload.Level1 = makeLevel("Level1");
  preload.Level2 = makeLevel("Level2");
  Frames(1);
  auto on = [](const engine::Handle<GameObject>& level) {
    return level->GetComponentInChildren<engine::ui::Toggle>()->isOn();
  };
  EXPECT_FALSE(on(preload.Level0));
  EXPECT_TRUE(on(preload.Level1));
  EXPECT_FALSE(on(preload.Level2));
  EXPECT_FALSE(engine::Application::QuitRequested());

  engine::Input input;
  engine::Input::SetCurrent(&input);
  // The press comes after BeginFrame and before the single frame that must see it.
  input.BeginFrame();
  input.PressKey(engine::Key::Escape);
  Frames(1);
  EXPECT_TRUE(engine::Application::QuitRequested());
}

// The code is major * 10000 + minor * 100 + patch: 1.4.2 gives 10000 + 400 + 2. Minor and patch
// have two digits each; 1.100.0 would collide with 2.0.0 at 20000, so it is refused.
TEST(VersionCode, IsTheVersionAsOneNumber) {
  EXPECT_EQ(UIVersion::VersionCodeOf("0.1.0"), 100);
  EXPECT_EQ(UIVersion::VersionCodeOf("1.4.2"), 10402);
  EXPECT_EQ(UIVersion::VersionCodeOf("12.0.99"), 120099);
  for (const char* bad : {"", "1.4", "1.4.2.1", "a.b.c", "1.100.0", "-1.0.0", "1.4.2-dev"}) {
    EXPECT_THROW(UIVersion::VersionCodeOf(bad), std::runtime_error) << bad;
  }
}

TEST_F(StartupTest, UIVersionShowsTheCodeOrKeepsItsDesignedText) {
  auto make = [] {
    GameObject& object = GameObject::Create("Version");
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetText("designed");
    object.AddComponent<UIVersion>();
    return engine::Handle<engine::ui::Text>(&text);
  };
  engine::Application::SetVersion("1.4.2");
  auto shown = make();
  Frames(1);
  EXPECT_EQ(shown->GetText(), "10402");
  // A version without a code leaves the text alone and logs a line. A second object is made
  // because the first has already been filled in.
  engine::Application::SetVersion("nightly");
  auto kept = make();
  Frames(1);
  EXPECT_EQ(kept->GetText(), "designed");
  EXPECT_TRUE(log.Contains("no version code in the version \"nightly\""));
}

}  // namespace
}  // namespace shell_test
