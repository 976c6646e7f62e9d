#include "engine/startup/program.h"

#include <iostream>
#include <memory>
#include <optional>

#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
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
  HostOptions host = settings.host;
  if (options.width > 0) host.width = options.width;
  if (options.height > 0) host.height = options.height;
  return options.headless ? MakeHeadlessHost(host) : MakeWindowHost(host);
}

// A window runs on real time; headless on the host's manual clock, unless asked for real time.
std::unique_ptr<Clock> MakeClock(const ProgramOptions& options, AppHost& host) {
  bool scripted = !options.script.empty();
  if (options.headless && options.realTime && !scripted) return std::make_unique<RealClock>();
  return host.MakeClock();
}

}  // namespace

std::filesystem::path ProgramDataFolder(const ProgramOptions& options,
                                        const ProgramSettings& settings) {
  if (!options.dataDir.empty()) return options.dataDir;
  if (options.headless) return {};
  return SdlPreferencePath(settings.organization.c_str(), settings.application.c_str());
}

int RunProgram(const ProgramOptions& options, const ProgramSettings& settings) {
  std::unique_ptr<LogCapture> capture;
  if (!options.script.empty()) capture = std::make_unique<LogCapture>();
  if (!options.language.empty()) Application::SetLanguageOverride(options.language);

  std::filesystem::path folder = ProgramDataFolder(options, settings);
  if (!folder.empty()) Application::SetPersistentDataPath(folder);
  if (settings.openPreferences) {
    settings.openPreferences(folder);
  } else {
    OpenEnginePreferences(folder);
  }
  if (settings.prepare) settings.prepare(options, folder);
  if (options.seed) Random::Shared().InitState(*options.seed);

  std::unique_ptr<AppHost> host = MakeHost(options, settings);
  if (host == nullptr) return NO_WINDOW_EXIT;
  Runtime runtime(MakeClock(options, *host));
  runtime.SetFrameHost(host.get());
  if (!runtime.GetClock().IsManual()) runtime.GetTime().targetFrameRate = settings.targetFrameRate;
  runtime.SetIdleAllowed(settings.allowIdle);

  std::optional<ScriptDriver> driver;
  if (capture != nullptr) driver.emplace(runtime, *host, std::move(capture));
  ProgramContext context{options, runtime, *host, driver ? &*driver : nullptr, folder};
  if (settings.registerScenes) settings.registerScenes(context);
  if (!settings.firstScene.empty()) runtime.Scenes().LoadScene(settings.firstScene);

  if (driver) return ScriptDriver::Report(driver->RunFile(options.script), std::cout, std::cerr);
  runtime.Run(options.frames > 0 ? options.frames : -1);
  return settings.finished ? settings.finished(context) : 0;
}

}  // namespace engine
