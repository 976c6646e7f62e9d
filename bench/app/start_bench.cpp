// Start to the first interactive frame of "Main": the real program's start-up (fonts, sounds,
// preferences, configuration), the splash's ramp on the wall clock, the menu's first frame.
// Headless with software rendering by default, so it runs anywhere; `--window` opens the game's
// real window instead (a display is needed: run it under xvfb-run). Prints seconds and the
// memory the process holds at that point. Run it several times for a median.

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "app/game_program.h"
#include "core/rules/common.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MiB.
double StatusMiB(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0 && line.size() > key.size() && line[key.size()] == ':') {
      return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto start = std::chrono::steady_clock::now();
  engine::Log::ToNothing();
  AppOptions options;
  options.headless = !(argc > 1 && std::string_view(argv[1]) == "--window");
  options.realTime = true;
  // A returning player's start: the first game, shown once on a fresh device, is not timed.
  options.skipFirstGame = true;
  bool menuBuilt = false;
  double seconds = -1;
  RunGame(options, [&](engine::Runtime& runtime) {
    bool onMain = runtime.Scenes().GetActiveScene().Name() == Common::SCENE_MAIN;
    // The frame after the load runs the menu's Start: from then on it takes taps.
    if (onMain && menuBuilt) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return false;
    }
    menuBuilt = onMain;
    return true;
  });
  std::cout << "start to Main interactive: " << seconds << " s, resident " << StatusMiB("VmRSS")
            << " MiB (peak " << StatusMiB("VmHWM") << " MiB)\n";
  return seconds < 0 ? 1 : 0;
}
