/*
 * Parses the command line into one options value, then runs the demo scene in a window or
 * offscreen. Log capture, language and preferences are set up before the host and the runtime
 * exist, and the scene is registered before it is loaded. After that either a script drives the
 * run and its report becomes the exit code, or the runtime loops by itself.
 */
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/backend/host.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/runtime.h"
#include "engine/demo/demo_scene.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/script/script_driver.h"

namespace {

// The initial values stand for options not given; an empty string means the option is absent.
struct Options {
  bool headless = false;
  std::string script;
  std::string dataDir;
  std::string language;
  int width = 540;
  int height = 960;
  std::int64_t frames = 0;
};

// The data folder's store; headless runs without --data-dir keep nothing on disk.
void OpenPreferences(const Options& options) {
  std::filesystem::path folder = options.dataDir;
  if (folder.empty() && !options.headless) {
    folder = engine::SdlPreferencePath("Tallino", "engine-demo");
  }
  if (folder.empty()) {
    engine::Preferences::SetShared(engine::Preferences::InMemory());
    return;
  }
  engine::Application::SetPersistentDataPath(folder);
  try {
    engine::Preferences::SetShared(std::make_unique<engine::Preferences>(folder));
  } catch (const std::exception& error) {
    // A store that can't be opened costs only persistence: the run goes on with one in memory.
    engine::Log::Warning(std::string("Demo: preferences kept in memory: ") + error.what());
    engine::Preferences::SetShared(engine::Preferences::InMemory());
  }
}

void CountRun() {
  engine::Preferences& store = engine::Preferences::Shared();
  int runs = 0;
  try {
    // One transaction: demos started together on one data folder each count their run.
    runs = store.AddInt("demoRuns", 1);
  } catch (const std::exception& error) {
    // The count is worked out from the value still readable, so a stored 4 is logged as run 5
    // though it isn't saved.
    runs = store.GetInt("demoRuns") + 1;
    engine::Log::Warning(std::string("Demo: run count not saved: ") + error.what());
  }
  engine::Log::Info("Demo: run " + std::to_string(runs));
}

int Run(const Options& options) {
  std::unique_ptr<engine::LogCapture> capture;
  // Made before the preferences are opened, so the script's capture also holds their warnings and
  // the run count.
  if (!options.script.empty()) capture = std::make_unique<engine::LogCapture>();
  if (!options.language.empty()) engine::Application::SetLanguageOverride(options.language);
  OpenPreferences(options);
  CountRun();

  engine::HostOptions hostOptions;
  hostOptions.title = "Tallino engine demo";
  hostOptions.width = options.width;
  hostOptions.height = options.height;
  std::unique_ptr<engine::AppHost> host = options.headless ? engine::MakeHeadlessHost(hostOptions)
                                                           : engine::MakeWindowHost(hostOptions);
  if (host == nullptr) return 1;
  // The runtime gets a bare pointer to the host, so the host is declared first and destroyed after
  // it.
  engine::Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  // Headless runs keep the default of -1, which means no pacing.
  if (!options.headless) runtime.GetTime().targetFrameRate = 60;

  std::optional<engine::ScriptDriver> driver;
  if (capture != nullptr) driver.emplace(runtime, *host, std::move(capture));
  engine::demo::RegisterDemoScene(runtime.Scenes());
  runtime.Scenes().LoadScene(engine::demo::DEMO_SCENE);
  if (driver)
    return engine::ScriptDriver::Report(driver->RunFile(options.script), std::cout, std::cerr);
  // With --frames 300 the loop gets 300; the default 0 is passed as -1.
  runtime.Run(options.frames > 0 ? options.frames : -1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"The engine's demo page: widgets, sound, animation and the dialog"};
  app.add_flag("--headless", options.headless, "No window: draw offscreen on a 60 fps clock");
  // The lookup of --headless works only because that flag was added above.
  app.add_option("--script", options.script,
                 "Run this script (needs --headless), exit 0 if it passes")
      ->needs(app.get_option("--headless"));
  app.add_option("--data-dir", options.dataDir, "Folder for preferences");
  app.add_option("--lang", options.language, "Device language, e.g. Italian or it_IT");
  app.add_option("--width", options.width, "Frame width in pixels")->check(CLI::Range(64, 8192));
  app.add_option("--height", options.height, "Frame height in pixels")->check(CLI::Range(64, 8192));
  app.add_option("--frames", options.frames, "Stop after this many frames (0: run until closed)")
      ->check(CLI::NonNegativeNumber);
  // Returns from main itself on a parse error or --help, so Run sees only checked options.
  CLI11_PARSE(app, argc, argv);
  return Run(options);
}
