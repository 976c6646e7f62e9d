#include "app/game_program.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/bot.h"
#include "app/screens/overlays.h"
#include "app/screens/screens.h"
#include "app/script_verbs.h"
#include "content/assets_folder.h"
#include "content/level_keys.h"
#include "content/remote_config_install.h"
#include "content/remote_config_service.h"
#include "core/first_game.h"
#include "core/rules/common.h"
#include "core/rules/daily_draw.h"
#include "core/rules/round_rules.h"
#include "engine/backend/host.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/random.h"
#include "engine/script/script_driver.h"
#include "engine/startup/program.h"
#include "services/ad_manager.h"
#include "services/daily_service.h"
#include "services/gpg_manager.h"
#include "services/local_daily_service.h"
#include "services/local_games_service.h"
#include "services/remote_games_service.h"
#include "services/shared_daily_service.h"
#include "services/test_ad_network.h"
#include "shell/display_settings.h"
#include "shell/localization_manager.h"
#include "shell/notebook.h"
#include "transitions/motion_settings.h"
#include "transitions/my_scene_manager_api.h"
#include "transitions/screenshot_manager.h"

namespace {

namespace fs = std::filesystem;

// The last good remote configuration, in the cache folder.
constexpr const char* CONFIG_CACHE_FILE = "config-cache.json";

// Day #1 of the daily rounds a device draws alone, when the configuration names none.
constexpr const char* DAILY_FIRST_DAY = "2026-12-01";

// The remote configuration's key of the shared games service's address.
constexpr std::string_view GAMES_SERVICE_URL_KEY = "gamesServiceUrl";

// Earlier versions kept the cache beside the preferences; a data folder moved from one keeps no
// stale copy that nothing reads.
void ForgetCacheInDataFolder(const fs::path& data, const fs::path& cache) {
  if (data.empty() || data == cache) return;
  std::error_code error;
  fs::remove(data / CONFIG_CACHE_FILE, error);
}

// Moves a store that can't be opened out of the way (FILE.broken-SECONDS, logged) so a fresh one
// can take its place; false when it can't be moved.
bool MoveAside(const fs::path& file, const std::string& what) {
  auto stamp = std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1);
  fs::path aside = file;
  aside += ".broken-" + std::to_string(stamp);
  std::error_code error;
  fs::rename(file, aside, error);
  if (error) return false;
  engine::Log::Warning(what + " moved aside to " + aside.string() + "; starting fresh");
  return true;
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
  if (MoveAside(folder / engine::Preferences::FILE_NAME, "Preferences")) {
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

std::shared_ptr<LocalGamesService> OpenGamesService(const fs::path& file) {
  auto service = std::make_shared<LocalGamesService>(file);
  service->SetScreens(screens::MakeGamesServiceScreens());
  return service;
}

// The address of the shared games service: --games-url, else the remote configuration's
// "gamesServiceUrl"; none with --games local or when neither names one.
std::string GamesServiceUrl(const AppOptions& options) {
  if (options.games == "local") return {};
  if (!options.gamesUrl.empty()) return options.gamesUrl;
  const std::string url = RemoteConfigService::Instance().GetJson(GAMES_SERVICE_URL_KEY, "");
  if (url.empty()) return {};
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    engine::Log::Warning("Games service: \"gamesServiceUrl\" is not an http(s) address");
    return {};
  }
  return url;
}

// The shared games service when one is configured, decided once the remote configuration has
// been fetched; its account and outbox beside the preferences (in the page, the data folder
// kept in IndexedDB).
void InstallRemoteGamesService(const AppOptions& options, const fs::path& data) {
  GPGManager::SetDefaultServiceMaker([options, data]() -> std::shared_ptr<GamesService> {
    const std::string url = GamesServiceUrl(options);
    if (url.empty()) return nullptr;
    engine::Log::Info("Games service: shared, at " + url);
    auto service = std::make_shared<RemoteGamesService>(
        RemoteGamesService::Settings{url, data, options.playerName});
    service->SetScreens(screens::MakeGamesServiceScreens());
    return service;
  });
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
  try {
    if (file.empty() || !MoveAside(file, "Games store")) {
      throw std::runtime_error("it could not be moved aside");
    }
    GPGManager::SetDefaultService(OpenGamesService(file));
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Games service offline for this run: ") + error.what());
  }
}

// The day's rounds: the shared games service's when there is one, else drawn on this device
// from the configuration (the first day's date, the words of the draw), the device's record
// beside the preferences.
void InstallDailyService(const AppOptions& options, const fs::path& data) {
  DailyService::SetToday(options.today);
  auto settings = [] {
    const RemoteConfigService& config = RemoteConfigService::Instance();
    LocalDailyService::Settings values;
    values.gamesPerDay =
        static_cast<std::size_t>(std::clamp(config.GetInt(level_keys::DAILY_GAMES, 30), 1, 200));
    values.firstDay = daily::ParseDay(config.GetJson(level_keys::DAILY_FIRST_DAY, DAILY_FIRST_DAY))
                          .value_or(*daily::ParseDay(DAILY_FIRST_DAY));
    values.key = config.GetJson(level_keys::DAILY_KEY, "");
    return values;
  };
  auto levelGames = [](int level) {
    std::vector<std::vector<int>> games;
    if (const GameListPtr& list = Common::GamesOfLevel(level)) {
      for (const Game& game : *list)
        if (game) games.push_back(*game);
    }
    return games;
  };
  fs::path file = data.empty() ? fs::path() : data / LocalDailyService::FILE_NAME;
  auto local = std::make_shared<LocalDailyService>(file, settings, levelGames);
  // With a shared games service the day's rounds are its; the device's draw stands in.
  DailyService::SetCurrent(std::make_shared<SharedDailyService>(local));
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

// Watches the frames for a benchmark: asks to quit once the observer says so.
class FrameWatcher final : public engine::Behaviour {
 public:
  explicit FrameWatcher(FrameObserver observer) : observer_(std::move(observer)) {}

 protected:
  void LateUpdate() override {
    if (!observer_(engine::Runtime::Current())) engine::Application::Quit();
  }

 private:
  FrameObserver observer_;
};

engine::ProgramOptions EngineOptions(const AppOptions& options) {
  engine::ProgramOptions engineOptions;
  engineOptions.headless = options.headless;
  engineOptions.script = options.script;
  engineOptions.dataDir = options.dataDir;
  engineOptions.language = options.language;
  engineOptions.width = options.width;
  engineOptions.height = options.height;
  engineOptions.frames = options.frames;
  // A bot that meets another player plays on real time, which its opponent shares, and so does a
  // bot of a shared games service, which checks a round against its own clock; a bot of a round
  // played alone runs on the virtual 60 fps clock as a script does, unless --real-time. --fast
  // puts any bot on the virtual clock, in a window or a page too.
  bool meets = RoundRules::Of(BotRound(options)).meeting != RoundRules::Meeting::Alone;
  bool sharedService = !options.gamesUrl.empty() && options.games != "local";
  engineOptions.realTime =
      !options.fast && (options.realTime || (options.bot && (meets || sharedService)));
  engineOptions.virtualClock = options.bot && options.fast;
  return engineOptions;
}

// Where the shipped data is read and the player's files are kept ("-": nothing on disk).
void PrintPaths(const engine::ProgramOptions& options, const engine::ProgramSettings& settings) {
  engine::UserFolders folders = engine::ProgramFolders(options, settings);
  auto shown = [](const fs::path& folder) { return folder.empty() ? "-" : folder.string(); };
  std::cout << "assets " << AssetsFolder().string() << "\n"
            << "data " << shown(folders.data) << "\n"
            << "cache " << shown(folders.cache) << "\n";
}

// The game's services, once the data folder is known and before the first frame.
void Prepare(const AppOptions& options, const fs::path& data) {
  fs::path assets = AssetsFolder();
  engine::Application::SetVersion(TALLINO_VERSION);
  engine::Application::SetStreamingAssetsPath(assets);
  SeedRandom(options);
  LocalizationManager::SetDataFolder(assets);
  const fs::path& cache = engine::Application::TemporaryCachePath();
  InstallRemoteConfig(RemoteConfigSources{
      options.config, cache.empty() ? fs::path() : cache / CONFIG_CACHE_FILE, BundledConfigFile()});
  ForgetCacheInDataFolder(data, cache);
  InstallGamesService(data);
  InstallRemoteGamesService(options, data);
  InstallDailyService(options, data);
  InstallAds(options);
  MotionSettings::ForceForThisRun(options.reduceMotion);
  DisplaySettings::Apply();
  FirstGame::offered = !options.skipFirstGame && !options.bot;
}

}  // namespace

int RunGame(const AppOptions& options, const FrameObserver& observer) {
  // The hooks that run with the frames hold what they use: in the browser the frames run after
  // this call has gone.
  auto botResult = std::make_shared<std::optional<BotResult>>();
  engine::ProgramSettings settings;
  settings.name = "tallino";
  settings.formerDataFolder = "Tallino/Tallino";
  settings.host = notebook::HostLook();
  settings.host.title = "Tallino";
  settings.host.width = 540;
  settings.host.height = 960;
  settings.host.iconFile = (AssetsFolder() / "icon.png").string();
  settings.firstScene = std::string(screens::SCENE_SPLASH);
  if (options.paths) {
    PrintPaths(EngineOptions(options), settings);
    return 0;
  }
  // A window on a still screen sleeps until something happens instead of redrawing.
  settings.allowIdle = true;
  settings.openPreferences = OpenPreferences;
  settings.prepare = [&options](const engine::ProgramOptions&, const fs::path& data) {
    Prepare(options, data);
  };
  settings.registerScenes = [&](engine::ProgramContext& context) {
    if (context.driver != nullptr) RegisterGameVerbs(*context.driver);
    screens::RegisterAll(context.runtime.Scenes());
    if (options.serverGiven) screens::SetMatchServer(options.serverHost, options.serverPort);
    engine::AppHost* frames = &context.host;
    ScreenshotManager::SetPixelSource([frames] { return frames->GetRenderer(); });
    MySceneManagerAPI::Install();
    screens::AddAchievementToast();
    if (options.bot) StartBot(options, *botResult);
    if (observer) {
      engine::GameObject& watcher = engine::GameObject::Create("FrameWatcher");
      engine::DontDestroyOnLoad(watcher);
      watcher.AddComponent<FrameWatcher>(observer);
    }
  };
  settings.finished = [bot = options.bot, botResult](engine::ProgramContext&) {
    if (!bot) return 0;
    std::ostringstream line;
    std::ostringstream failure;
    int code = ReportBot(*botResult, line, failure);
    std::cout << line.str() << std::flush;
    std::cerr << failure.str() << std::flush;
#ifdef __EMSCRIPTEN__
    // The page's title is the bot's line (or why there is none), for whoever drives the browser.
    std::string title = code == 0 ? line.str() : failure.str();
    while (!title.empty() && title.back() == '\n') title.pop_back();
    emscripten_set_window_title(title.c_str());
#endif
    return code;
  };
  int exitCode = engine::RunProgram(EngineOptions(options), settings);
  // The host is gone with the run: captures stop reading from it.
  ScreenshotManager::SetPixelSource(nullptr);
  if (exitCode == engine::NO_WINDOW_EXIT) {
    PrintNoDisplay();
    return 1;
  }
  return exitCode;
}
