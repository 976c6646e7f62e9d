// A frame of a Genius training round at 540 × 960 on the software renderer, the whole frame
// (layout, UI pass, raster, behaviours): the timer alone changing, a tap, everything redrawn;
// and the memory the process holds during it.

#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/screens/screens.h"
#include "content/config_document.h"
#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "engine/backend/host.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "multiplayer/multiplayer_manager.h"
#include "shell/notebook.h"

namespace {

// Resident set size in MiB, from the kernel's view of this process.
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// A Genius round, 30 frames in: built, started, texts and shapes cached.
struct Round {
  std::unique_ptr<engine::AppHost> host;
  std::unique_ptr<engine::Runtime> runtime;
};

Round StartRound() {
  engine::Log::ToNothing();
  engine::Preferences::SetShared(engine::Preferences::InMemory());
  auto config = std::make_shared<ConfigDocument>(ConfigDocument::Load(TALLINO_BUNDLED_CONFIG));
  RemoteConfigService::SetInstance(config);
  Common::games2 = std::make_shared<GameList>();
  for (TokenList& game : config->Games(2)) {
    Common::games2->push_back(std::make_shared<TokenList>(std::move(game)));
  }
  engine::HostOptions options = notebook::HostLook();
  options.width = 540;
  options.height = 960;
  Round round;
  round.host = engine::MakeHeadlessHost(options);
  round.runtime = std::make_unique<engine::Runtime>(round.host->MakeClock());
  round.runtime->SetFrameHost(round.host.get());
  screens::RegisterAll(round.runtime->Scenes());
  GameManager::Instance().level = 2;
  GameManager::Instance().GameType = TYPE_OF_GAME::TRAIN;
  GameManager::Instance().LoadGames(2, true);
  MultiplayerManager::Instance().CreateFooMatch();
  round.runtime->Scenes().LoadScene(Common::SCENE_GAME);
  for (int i = 0; i < 30; ++i) round.runtime->Step();
  return round;
}

// The frames of a player thinking: only the timer moves.
void BM_GameFrame(benchmark::State& state) {
  Round round = StartRound();
  for (auto _ : state) round.runtime->Step();
  state.counters["rss_MiB"] = ResidentMiB();
  state.SetItemsProcessed(state.iterations());
}

// The frame drawn whole every time, as after the window was covered or resized: every command
// of the round's screen rasterized or blitted again.
void BM_GameFrameWhole(benchmark::State& state) {
  Round round = StartRound();
  auto* renderer = dynamic_cast<engine::SdlRenderer*>(round.host->GetRenderer());
  for (auto _ : state) {
    renderer->InvalidateFrame();
    round.runtime->Step();
  }
  state.counters["rss_MiB"] = ResidentMiB();
  state.SetItemsProcessed(state.iterations());
}

// A tap every frame, as fast as no player taps: a tile, the solution line and the list change,
// and the game starts over once all tiles are taken.
void BM_GameFrameTapping(benchmark::State& state) {
  Round round = StartRound();
  auto* screen = engine::FindObjectOfType<GameUIManager>();
  for (auto _ : state) {
    PostIt* free = nullptr;
    for (const auto& tile : screen->PostIts) {
      if (tile && tile->isEnabled() && !tile->isTaken()) free = tile.Get();
    }
    if (free != nullptr) {
      free->SetIsTaken();
    } else {
      screen->ReloadCurrentGame();
    }
    round.runtime->Step();
  }
  state.counters["rss_MiB"] = ResidentMiB();
  state.SetItemsProcessed(state.iterations());
}

// 3000 frames: 50 s of a 150 s round, so every measured frame is mid-round.
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->Iterations(3000)->Repetitions(3);
BENCHMARK(BM_GameFrameTapping)->Unit(benchmark::kMillisecond)->Iterations(3000)->Repetitions(3);
BENCHMARK(BM_GameFrameWhole)->Unit(benchmark::kMillisecond)->Iterations(1000)->Repetitions(3);

}  // namespace
