// Start to the first interactive frame of "Main": the real program's start-up (fonts, sounds,
// preferences, configuration), the splash's ramp on the wall clock, the menu's first frame.
// Headless with software rendering, so it runs anywhere; prints seconds. Run it several times
// (farm-bench start_bench) for a median.

#include <chrono>
#include <iostream>

#include "app/game_program.h"
#include "core/rules/common.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"

int main() {
  auto start = std::chrono::steady_clock::now();
  engine::Log::ToNothing();
  AppOptions options;
  options.headless = true;
  options.realTime = true;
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
  std::cout << "start to Main interactive: " << seconds << " s\n";
  return seconds < 0 ? 1 : 0;
}
