#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/remote_config_service.h"
#include "core/rules/game_manager.h"
#include "core/rules/tokens.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_manager.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

class GameUIManager;
class PostIt;
class ScoresManager;
class SolutionListScript;
class ScrollViewSmoothed;
class Timer;

namespace play::test {

// A remote configuration of fixed integers.
class FixedConfig final : public RemoteConfigService {
 public:
  std::map<std::string, int, std::less<>> ints;

  int GetInt(std::string_view key, int defaultValue) const override {
    auto it = ints.find(key);
    return it != ints.end() ? it->second : defaultValue;
  }
  std::string GetJson(std::string_view, std::string_view defaultValue) const override {
    return std::string(defaultValue);
  }
  std::string GetJsonConfig() const override { return "{}"; }
};

// The play screen's parts as a scene builder would wire them.
struct PlayScreen {
  GameUIManager* manager = nullptr;
  std::array<PostIt*, 10> tiles{};
  Timer* timer = nullptr;
  engine::ui::Text* solution = nullptr;
  engine::ui::Text* effect = nullptr;
  SolutionListScript* list = nullptr;
  ScrollViewSmoothed* scroll = nullptr;
  ScoresManager* scores = nullptr;
  engine::AudioSource* audio = nullptr;
};

// A manual-clock runtime with a 540 × 960 overlay canvas, a fixed remote configuration (60 s
// rounds), a clean session and the scenes the play screen opens registered as empty scenes
// whose loads are recorded.
class PlayTest : public engine::ui::test::UiTest {
 protected:
  PlayTest();
  ~PlayTest() override;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Level, type and the games of that level's list (the session plays it unshuffled).
  void Session(int level, TYPE_OF_GAME type, const std::vector<TokenList>& games);
  // The whole play screen; its Start runs on the next frame.
  PlayScreen BuildPlayScreen();
  // Taps the first enabled, untaken tile showing `text`; fails the test when there is none.
  void Tap(const PlayScreen& screen, const std::string& text);
  // Taps a true arrangement of the game on screen, found by the solver.
  void Solve(const PlayScreen& screen);
  // The display texts of the enabled tiles, in layout order.
  static std::vector<std::string> Shown(const PlayScreen& screen);
  static std::vector<int> Enabled(const PlayScreen& screen);

  std::shared_ptr<FixedConfig> config = std::make_shared<FixedConfig>();
  std::vector<std::string> loads;  // scenes opened
  engine::LogCapture log;

 private:
  engine::Subscription loaded_;
};

}  // namespace play::test
