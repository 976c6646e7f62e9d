/*
 * Reads the command line into ProgramOptions and hands it, with the demo's settings, to
 * RunProgram, whose result becomes the exit code. The settings carry two callbacks: one counts the
 * run in the preferences, the other registers the demo scene.
 */
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/startup/program.h"
#include "tools/demo/demo_scene.h"

namespace {

void CountRun() {
  engine::Preferences& store = engine::Preferences::Shared();
  int runs = 0;
  try {
    // One transaction: demos started together on one data folder each count their run.
    runs = store.AddInt("demoRuns", 1);
  } catch (const std::exception& error) {
    // A failed save costs only the stored count, not the run. With 4 stored, this logs run 5 and
    // stores nothing, so the next start may log 5 again.
    runs = store.GetInt("demoRuns") + 1;
    engine::Log::Warning(std::string("Demo: run count not saved: ") + error.what());
  }
  engine::Log::Info("Demo: run " + std::to_string(runs));
}

engine::ProgramSettings DemoSettings() {
  engine::ProgramSettings settings;
  settings.name = "tallino-engine-demo";
  settings.formerDataFolder = "Tallino/engine-demo";
  settings.host = engine::demo::DemoHostOptions();
  settings.allowIdle = true;  // the page only reacts to input (its star animates the frames)
  // Must be the name RegisterDemoScene registers under; both use DEMO_SCENE.
  settings.firstScene = std::string(engine::demo::DEMO_SCENE);
  settings.prepare = [](const engine::ProgramOptions&, const std::filesystem::path&) {
    CountRun();
  };
  settings.registerScenes = [](engine::ProgramContext& context) {
    engine::demo::RegisterDemoScene(context.runtime.Scenes());
  };
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  engine::ProgramOptions options;
  CLI::App app{"The engine's demo page: widgets, sound, animation and the dialog"};
  app.add_flag("--headless", options.headless, "No window: draw offscreen on a 60 fps clock");
  // Declared after --headless because get_option looks that flag up by name and throws if it is
  // not there yet.
  app.add_option("--script", options.script,
                 "Run this script (needs --headless), exit 0 if it passes")
      ->needs(app.get_option("--headless"));
  app.add_option("--data-dir", options.dataDir, "Folder for preferences");
  app.add_option("--lang", options.language, "Device language, e.g. Italian or it_IT");
  app.add_option("--width", options.width, "Frame width in pixels")->check(CLI::Range(64, 8192));
  app.add_option("--height", options.height, "Frame height in pixels")->check(CLI::Range(64, 8192));
  // Zero passes the check; a negative count is rejected while parsing.
  app.add_option("--frames", options.frames, "Stop after this many frames (0: run until closed)")
      ->check(CLI::NonNegativeNumber);
  // On a bad option or --help this macro returns from main with CLI11's exit code, so RunProgram
  // is not reached.
  CLI11_PARSE(app, argc, argv);
  return engine::RunProgram(options, DemoSettings());
}
