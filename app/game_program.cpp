#include "app/game_program.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/bot.h"
#include "app/screens/overlays.h"
#include "app/screens/screens.h"
#include "app/script_verbs.h"
#include "content/remote_config_install.h"
#include "core/common.h"
#include "engine/backend/host.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/random.h"
#include "engine/script/script_driver.h"
#include "services/ad_manager.h"
#include "services/gpg_manager.h"
#include "services/local_games_service.h"
#include "services/test_ad_network.h"
#include "shell/localization_manager.h"
#include "shell/notebook.h"
#include "transitions/motion_settings.h"
#include "transitions/my_scene_manager_api.h"
#include "transitions/screenshot_manager.h"

namespace {

namespace fs = std::filesystem;

#ifndef TALLINO_ASSETS
#define TALLINO_ASSETS "assets"
#endif

// The shipped data: beside the program when installed, else the source tree's.
fs::path AssetsFolder() {
  std::error_code error;
  fs::path installed = fs::read_symlink("/proc/self/exe", error).parent_path() / "assets";
  if (!error && fs::is_directory(installed, error)) return installed;
  return TALLINO_ASSETS;
}

// Where the game keeps what it writes: --data-dir, SDL's folder for a window, none headless.
fs::path DataFolder(const AppOptions& options) {
  if (!options.dataDir.empty()) return options.dataDir;
  if (options.headless) return {};
  return engine::SdlPreferencePath("Tallino", "Tallino");
}

// A store that can't be opened (a corrupt or unreadable file) is moved aside and the game
// starts fresh; when even that fails, it plays on with preferences kept in memory.
void OpenPreferences(const fs::path& folder) {
  if (folder.empty()) {
    engine::Preferences::SetShared(engine::Preferences::InMemory());
    return;
  }
  try {
    engine::Preferences::SetShared(std::make_unique<engine::Preferences>(folder));
    return;
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Preferences can't be opened: ") + error.what());
  }
  fs::path file = folder / engine::Preferences::FILE_NAME;
  auto stamp = std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1);
  fs::path aside = file;
  aside += ".broken-" + std::to_string(stamp);
  std::error_code error;
  fs::rename(file, aside, error);
  if (!error) {
    engine::Log::Warning("Preferences moved aside to " + aside.string() + "; starting fresh");
    try {
      engine::Preferences::SetShared(std::make_unique<engine::Preferences>(folder));
      return;
    } catch (const std::exception& again) {
      engine::Log::Warning(std::string("Preferences still can't be opened: ") + again.what());
    }
  }
  engine::Log::Warning("Preferences kept in memory for this run");
  engine::Preferences::SetShared(engine::Preferences::InMemory());
}

void SeedRandom(const AppOptions& options) {
  if (!options.seed) return;
  std::uint64_t seed = *options.seed;
  Common::fixedSeed = seed;
  Common::rnd.InitState(seed);
  Common::shuffleSeeds.InitState(seed ^ 0x9E3779B97F4A7C15ull);
  engine::Random::Shared().InitState(seed ^ 0xD1B54A32D192ED03ull);
}

std::unique_ptr<engine::AppHost> MakeHost(const AppOptions& options) {
  engine::HostOptions host = notebook::HostLook();
  host.title = "Tallino";
  host.width = options.width;
  host.height = options.height;
  if (options.headless) return engine::MakeHeadlessHost(host);
  return engine::MakeWindowHost(host);
}

std::shared_ptr<LocalGamesService> OpenGamesService(const fs::path& file) {
  auto service = std::make_shared<LocalGamesService>(file);
  service->SetScreens(screens::MakeGamesServiceScreens());
  return service;
}

// The games service on this device, its store beside the preferences. A store that can't be
// opened is moved aside and a fresh one made; when even that fails, the game plays offline.
void InstallGamesService(const fs::path& data) {
  fs::path file = data.empty() ? fs::path() : data / GamesStore::FILE_NAME;
  try {
    GPGManager::SetDefaultService(OpenGamesService(file));
    return;
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Games store can't be opened: ") + error.what());
  }
  auto stamp = std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1);
  fs::path aside = file;
  aside += ".broken-" + std::to_string(stamp);
  std::error_code moved;
  if (!file.empty()) fs::rename(file, aside, moved);
  try {
    if (file.empty() || moved) throw std::runtime_error("it could not be moved aside");
    GPGManager::SetDefaultService(OpenGamesService(file));
    engine::Log::Warning("Games store moved aside to " + aside.string() + "; starting fresh");
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Games service offline for this run: ") + error.what());
  }
}

// The test advertising network; headless, a shown interstitial closes itself after 3 s.
void InstallAds(const AppOptions& options) {
  TestAdFill fill = options.ads == "no-fill"     ? TestAdFill::NoFill
                    : options.ads == "fail-show" ? TestAdFill::FailShow
                                                 : TestAdFill::Fill;
  auto network = std::make_shared<TestAdNetwork>(fill, options.headless ? 3.0f : 0.0f);
  network->SetViews(screens::MakeTestAdViews());
  AdManager::SetDefaultService(network);
}

void PrintNoDisplay() {
  std::cerr << "tallino: no window can be opened here (no display?).\n"
               "Play headless instead, the bot taking the turns:\n"
               "  tallino --headless --bot --mode train --level 0\n";
}

}  // namespace

int RunGame(const AppOptions& options, const FrameObserver& observer) {
  std::unique_ptr<engine::LogCapture> capture;
  if (!options.script.empty()) capture = std::make_unique<engine::LogCapture>();
  if (!options.language.empty()) engine::Application::SetLanguageOverride(options.language);

  fs::path assets = AssetsFolder();
  fs::path data = DataFolder(options);
  engine::Application::SetVersion(TALLINO_VERSION);
  engine::Application::SetStreamingAssetsPath(assets);
  if (!data.empty()) engine::Application::SetPersistentDataPath(data);
  OpenPreferences(data);
  SeedRandom(options);
  LocalizationManager::SetDataFolder(assets);
  InstallRemoteConfig(RemoteConfigSources{options.config,
                                          data.empty() ? fs::path() : data / "config-cache.json",
                                          assets / "config" / "remote-config.json"});

  std::unique_ptr<engine::AppHost> host = MakeHost(options);
  if (host == nullptr) {
    PrintNoDisplay();
    return 1;
  }
  // A bot plays on real time, as a person would; a script on the host's 60 fps clock.
  bool realTime = options.bot || options.realTime;
  std::unique_ptr<engine::Clock> clock =
      realTime ? std::make_unique<engine::RealClock>() : host->MakeClock();
  engine::Runtime runtime(std::move(clock));
  runtime.SetFrameHost(host.get());
  if (!options.headless || realTime) runtime.GetTime().targetFrameRate = 60;
  // A window on a still screen sleeps until something happens instead of redrawing.
  runtime.SetIdleAllowed(!options.headless);

  std::optional<engine::ScriptDriver> driver;
  if (capture != nullptr) {
    driver.emplace(runtime, *host, std::move(capture));
    RegisterGameVerbs(*driver);
  }
  screens::RegisterAll(runtime.Scenes());
  InstallGamesService(data);
  InstallAds(options);
  MotionSettings::ForceForThisRun(options.reduceMotion);
  engine::AppHost* frames = host.get();
  ScreenshotManager::SetPixelSource([frames] { return frames->GetRenderer(); });
  // The host goes with this function: captures stop reading from it first.
  struct PixelSourceReset {
    ~PixelSourceReset() { ScreenshotManager::SetPixelSource(nullptr); }
  } resetPixels;
  MySceneManagerAPI::Install();
  std::optional<BotResult> botResult;
  if (options.bot) StartBot(options, botResult);
  runtime.Scenes().LoadScene(screens::SCENE_SPLASH);
  if (driver) {
    return engine::ScriptDriver::Report(driver->RunFile(options.script), std::cout, std::cerr);
  }
  if (observer) {
    for (std::int64_t frame = 0; !runtime.QuitRequested(); ++frame) {
      if (options.frames > 0 && frame >= options.frames) break;
      runtime.Step();
      if (!observer(runtime)) break;
    }
  } else {
    runtime.Run(options.frames > 0 ? options.frames : -1);
  }
  if (options.bot) return ReportBot(botResult, std::cout, std::cerr);
  return 0;
}
