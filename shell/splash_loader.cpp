/*
 * Runs the start-up work in a coroutine while Update animates the percentage. The two meet in
 * authCompleted and fetchCompleted: StartSequence sets them as its steps end, and Update reads
 * them each frame to limit the progress and to decide when to leave. An exception in the sequence
 * sets both, so a failed start-up still opens the next screen.
 */
#include "shell/splash_loader.h"

#include <algorithm>
#include <cmath>

#include "content/remote_config_manager.h"
#include "core/rules/common.h"
#include "core/rules/logger.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "services/auth_manager.h"
#include "shell/player_prefs_manager.h"

namespace {

// Lands exactly on the target when it is within maxDelta, so a step never overshoots.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void SplashLoader::StartEffect() {
  if (engine::GameObject* effect = Effect.Get()) effect->SetActive(true);
}

std::string SplashLoader::ProgressText(const std::string& text, float progress) {
  // nearbyint rounds in the current mode, to nearest with halves to even: 99.5 shows 100.
  float shown = std::clamp(std::nearbyint(progress), 0.0f, 100.0f);
  return text + " " + std::to_string(static_cast<int>(shown)) + "%";
}

void SplashLoader::Start() {
  StartRoutine(StartSequence());
}

engine::Routine SplashLoader::StartSequence() {
  try {
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    Common::generateGamesLevel0 = false;
    Common::generateGamesLevel1 = false;
    Common::generateGamesLevel2 = false;
    engine::ui::Text* shownLabel = label.Get();
    // Kept apart because Update rewrites the label: reading it back each frame would pile up
    // percentages.
    startText = shownLabel != nullptr ? shownLabel->GetText() : std::string();
    std::string version = engine::Application::Version();
    // Version 0.1.0 is shown as "0 1 0".
    std::replace(version.begin(), version.end(), '.', ' ');
    if (engine::ui::Text* bundle = bundleText.Get()) bundle->SetText(version);

    co_await AuthManager::Instance().Initialize();
    authCompleted = true;
    // The routine ends with its owner; the callback may come later, so it goes through a handle.
    engine::Handle<SplashLoader> self = HandleAs<SplashLoader>();
    co_await RemoteConfigManager::instance().FetchConfigs(PlayerPrefsManager::PlayerId(), [self] {
      if (SplashLoader* splash = self.Get()) splash->fetchCompleted = true;
    });
    fetchCompleted = true;
  } catch (const std::exception& error) {
    Logger::Log(std::string("SplashLoader.Start exception ") + error.what());
    authCompleted = true;
    fetchCompleted = true;
  }
}

void SplashLoader::Update() {
  const float delta = engine::Time::Current().deltaTime;
  timePassed += delta;
  const bool done = authCompleted && fetchCompleted;
  // The number waits at 30 until the account step ends and at 80 until the fetch does.
  const float cap = !authCompleted ? 30.0f : (!fetchCompleted ? 80.0f : 100.0f);
  float ramp = std::clamp(timePassed / MIN_DELAY, 0.0f, 1.0f) * 100.0f;
  if (!done) ramp = std::min(ramp, 99.0f);
  // At 80 percent per second, 100 takes at least 1.25 s, so the splash outlasts MIN_DELAY even
  // when both steps end at once.
  progress = MoveTowards(progress, std::min(cap, ramp), PROGRESS_SPEED * delta);
  if (engine::ui::Text* shown = label.Get()) shown->SetText(ProgressText(startText, progress));
  if (done && timePassed >= MIN_DELAY && progress >= 99.99f) {
    if (openNext) {
      openNext();
    } else {
      engine::SceneManager::Current().LoadScene(Common::SCENE_MAIN);
    }
    // Stops further updates, which would open the next screen again.
    SetEnabled(false);
  }
}
