#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/backend/host.h"
#include "engine/platform/user_folders.h"

namespace engine {

class Runtime;
class ScriptDriver;

// What a program's command line asked for, already parsed (the program picks its own parser).
struct ProgramOptions {
  // No window: the headless host, offscreen frames, a manual clock at 1/60 s a frame.
  bool headless = false;
  // A script for the script driver (headless runs); empty: none, the program just runs.
  std::filesystem::path script;
  // Where preferences, stores and caches are all kept; empty: the user's XDG folders for the
  // program with a window, none (in memory) headless.
  std::filesystem::path dataDir;
  // The device language override (Application::SetLanguageOverride); empty: the OS's.
  std::string language;
  // The frame's size in pixels; 0: the program's HostOptions size.
  int width = 0;
  int height = 0;
  // Stop after this many frames; 0: run until quit (or the script's end).
  std::int64_t frames = 0;
  // Seeds the engine's shared random generator (Random::Shared) for reproducible runs.
  std::optional<std::uint64_t> seed;
  // Headless on real time at the target frame rate instead of the manual clock (a bot playing as
  // a person would). Ignored under a script, which always runs on the manual clock.
  bool realTime = false;
};

// What the program's hooks are handed once the engine is up. Valid during the hook call (and,
// for `runtime` and `host`, until RunProgram returns).
struct ProgramContext {
  const ProgramOptions& options;
  Runtime& runtime;
  AppHost& host;
  // The driver running the script; null without one.
  ScriptDriver* driver = nullptr;
  // The folder preferences were opened in; empty when nothing is kept on disk.
  std::filesystem::path dataFolder;
};

// Who the program is and what it adds. Only `host` and `firstScene` are needed.
struct ProgramSettings {
  // The name of the user's folders (XdgUserFolders) when a window runs without dataDir.
  std::string name;
  // The data folder of an earlier version, relative to the XDG data home ("Org/App"): moved to
  // the data folder at the first start that finds it there and no data folder yet.
  std::filesystem::path formerDataFolder;
  // Title, first size, colours, fonts and letterbox of the program's window or frame.
  HostOptions host;
  // The scene loaded first (its builder is registered by `registerScenes`).
  std::string firstScene;
  // In a window (and in a real-time headless run).
  int targetFrameRate = 60;
  // Lets a window sleep on frames where nothing changed (Runtime::SetIdleAllowed); a program
  // may also switch it per screen.
  bool allowIdle = false;

  // Opens the preferences in the folder (empty: none on disk) and makes them Preferences::Shared.
  // Unset: the engine's store in the folder, or one in memory, with a warning, when that fails.
  std::function<void(const std::filesystem::path& folder)> openPreferences;
  // After the data folder and preferences, before the host: the program's own services
  // (configuration, languages, its random streams).
  std::function<void(const ProgramOptions& options, const std::filesystem::path& folder)> prepare;
  // Once the runtime and the script driver exist, before the first scene loads: register the
  // program's scenes, its script verbs (context.driver) and anything that runs with the frames.
  std::function<void(ProgramContext& context)> registerScenes;
  // After a run without a script ends: the exit code. Unset: 0.
  std::function<int(ProgramContext& context)> finished;
};

// RunProgram's exit code when no window (or headless frame) can be made; the reason is logged.
inline constexpr int NO_WINDOW_EXIT = 3;

// Starts and runs a program on the engine, in this order: the script's log capture (so
// expect-log sees every line), the language override, the folders (Application's persistent
// data and temporary cache paths; a former data folder moved) and preferences,
// settings.prepare, the random seed, the host (window or headless), the runtime (target frame
// rate on real time), the script driver, settings.registerScenes, the first scene; then runs the
// script (exit 0 when it passes, 1 when not) or the frames until quit (settings.finished, or 0).
// NO_WINDOW_EXIT when no host can be made. Main thread; one program per process at a time.
int RunProgram(const ProgramOptions& options, const ProgramSettings& settings);

// The folders RunProgram uses: all in options.dataDir when set, else the user's XDG folders named
// settings.name for a window, else none (empty). Nothing is created.
UserFolders ProgramFolders(const ProgramOptions& options, const ProgramSettings& settings);

}  // namespace engine
