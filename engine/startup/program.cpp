/*
 * Brings a program up from its parsed options and settings, runs it, and turns the result into an
 * exit code. RunProgram goes through its steps in a fixed order because later ones read what
 * earlier ones set: the folders decide where preferences open, the preferences hold the full
 * screen flag, and the host supplies the clock that the runtime is built on. The helpers above it
 * each settle one such step. Problems with the engine's own preferences or with moving the old
 * folder are logged and the start goes on, while a missing host ends it.
 */
#include "engine/startup/program.h"

#include <iostream>
#include <memory>
#include <optional>

#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/platform/screen.h"
#include "engine/random.h"
#include "engine/script/script_driver.h"

namespace engine {

namespace {

void OpenEnginePreferences(const std::filesystem::path& folder) {
  if (folder.empty()) {
    Preferences::SetShared(Preferences::InMemory());
    return;
  }
  try {
    Preferences::SetShared(std::make_unique<Preferences>(folder));
  } catch (const std::exception& error) {
    Log::Warning(std::string("Preferences kept in memory: ") + error.what());
    Preferences::SetShared(Preferences::InMemory());
  }
}

std::unique_ptr<AppHost> MakeHost(const ProgramOptions& options, const ProgramSettings& settings) {
  // Works on a copy, since the settings are const. Each side is overridden on its own: a width
  // option of 1280 with height 0 over a 1920 by 1080 setting gives 1280 by 1080.
  HostOptions host = settings.host;
  if (options.width > 0) host.width = options.width;
  if (options.height > 0) host.height = options.height;
  return options.headless ? MakeHeadlessHost(host) : MakeWindowHost(host);
}

// A window runs on real time; headless on the host's manual clock, unless asked for real time.
std::unique_ptr<Clock> MakeClock(const ProgramOptions& options, AppHost& host) {
  // A script outranks realTime, so a scripted run takes the host's clock even when both are set.
  bool scripted = !options.script.empty();
  if (options.headless && options.realTime && !scripted) return std::make_unique<RealClock>();
  return host.MakeClock();
}

// A player's data from an earlier version keeps with them: its folder becomes the data folder
// when there is none yet.
void MoveFormerDataFolder(const std::filesystem::path& former, const std::filesystem::path& data) {
  if (former.empty() || data.empty()) return;
  std::filesystem::path from = XdgDataHome() / former;
  std::error_code error;
  // The error_code overloads report failure through `error` instead of throwing, so an unreadable
  // path can't stop the start. An existing data folder is left alone, never merged or overwritten.
  if (XdgDataHome().empty() || std::filesystem::exists(data, error) ||
      !std::filesystem::is_directory(from, error)) {
    return;
  }
  // rename doesn't create missing parents. An error here needs no check of its own, because the
  // rename then fails too and sets `error` again.
  std::filesystem::create_directories(data.parent_path(), error);
  std::filesystem::rename(from, data, error);
  if (error) {
    Log::Warning("The data folder " + from.string() + " could not move to " + data.string() + ": " +
                 error.message());
    return;
  }
  Log::Info("Data folder moved from " + from.string() + " to " + data.string());
  // The earlier version's organization folder goes too when nothing else is in it.
  std::filesystem::remove(from.parent_path(), error);
}

// The window comes back as the player left it: full screen or not, kept in the preferences.
constexpr std::string_view FULL_SCREEN_KEY = "Screen.fullScreen";

Subscription RememberFullScreen() {
  // The saved mode is applied before the handler is subscribed, so an event raised within this
  // call isn't written straight back. A missing key reads as 0, windowed.
  Screen::SetFullScreen(Preferences::Shared().GetInt(FULL_SCREEN_KEY, 0) != 0);
  return Screen::FullScreenChanged().Subscribe([](bool on) {
    try {
      Preferences::Shared().SetInt(FULL_SCREEN_KEY, on ? 1 : 0);
    } catch (const std::exception& error) {
      Log::Warning(std::string("Full screen not remembered: ") + error.what());
    }
  });
}

}  // namespace

UserFolders ProgramFolders(const ProgramOptions& options, const ProgramSettings& settings) {
  // Tested first, so an explicit folder gives even a headless run data on disk. A window whose
  // settings have no name is treated like a headless run and gets empty paths.
  if (!options.dataDir.empty()) return SingleUserFolder(options.dataDir);
  if (options.headless || settings.name.empty()) return {};
  return XdgUserFolders(settings.name);
}

int RunProgram(const ProgramOptions& options, const ProgramSettings& settings) {
  std::unique_ptr<LogCapture> capture;
  if (!options.script.empty()) capture = std::make_unique<LogCapture>();
  if (!options.language.empty()) Application::SetLanguageOverride(options.language);

  UserFolders folders = ProgramFolders(options, settings);
  // Must come before the preferences open: once something has created the data folder, the move is
  // refused. With an explicit dataDir the old folder stays where it is.
  if (options.dataDir.empty()) MoveFormerDataFolder(settings.formerDataFolder, folders.data);
  std::filesystem::path folder = folders.data;
  if (!folder.empty()) Application::SetPersistentDataPath(folder);
  if (!folders.cache.empty()) Application::SetTemporaryCachePath(folders.cache);
  if (settings.openPreferences) {
    settings.openPreferences(folder);
  } else {
    OpenEnginePreferences(folder);
  }
  // Needs the shared preferences set just above, and runs before MakeHost so that the mode is
  // already chosen when a window is made.
  Subscription fullScreen = RememberFullScreen();
  if (settings.prepare) settings.prepare(options, folder);
  // Seeding after `prepare` means that draws made there from the shared generator don't shift the
  // sequence the scenes get. The optional is tested, not its value, so a seed of 0 counts.
  if (options.seed) Random::Shared().InitState(*options.seed);

  // Declared before the runtime, which is given a raw pointer to it, so the host is destroyed
  // after the runtime.
  std::unique_ptr<AppHost> host = MakeHost(options, settings);
  if (host == nullptr) return NO_WINDOW_EXIT;
  Runtime runtime(MakeClock(options, *host));
  runtime.SetFrameHost(host.get());
  if (!runtime.GetClock().IsManual()) runtime.GetTime().targetFrameRate = settings.targetFrameRate;
  runtime.SetIdleAllowed(settings.allowIdle);

  std::optional<ScriptDriver> driver;
  // `capture` is null from here on, so the code below tests `driver` to tell a scripted run.
  if (capture != nullptr) driver.emplace(runtime, *host, std::move(capture));
  ProgramContext context{options, runtime, *host, driver ? &*driver : nullptr, folder};
  if (settings.registerScenes) settings.registerScenes(context);
  if (!settings.firstScene.empty()) runtime.Scenes().LoadScene(settings.firstScene);

  // A scripted run returns here, so neither the frame limit nor settings.finished applies to it.
  if (driver) return ScriptDriver::Report(driver->RunFile(options.script), std::cout, std::cerr);
  runtime.Run(options.frames > 0 ? options.frames : -1);
  return settings.finished ? settings.finished(context) : 0;
}

}  // namespace engine
