#pragma once

#include <functional>

#include "app/options.h"

namespace engine {
class Runtime;
}

// Called after every frame of a run with no script; returning false ends the run (benchmarks
// stop at the moment they measure).
using FrameObserver = std::function<bool(engine::Runtime&)>;

// Runs the game as the options ask: a window or headless, under a script or a bot, until the
// player quits. Returns the process's exit code.
int RunGame(const AppOptions& options, const FrameObserver& observer = {});
