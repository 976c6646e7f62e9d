// A frame of a Genius training round at 540 × 960 on the software renderer, the whole frame
// (layout, UI pass, raster, behaviours), and the memory the process holds during it.

#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/screens/screens.h"
#include "content/config_document.h"
#include "core/common.h"
#include "core/game_manager.h"
#include "engine/backend/host.h"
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

void BM_GameFrame(benchmark::State& state) {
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
  std::unique_ptr<engine::AppHost> host = engine::MakeHeadlessHost(options);
  engine::Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  screens::RegisterAll(runtime.Scenes());
  GameManager::Instance().level = 2;
  GameManager::Instance().GameType = TYPE_OF_GAME::TRAIN;
  GameManager::Instance().LoadGames(2, true);
  MultiplayerManager::Instance().CreateFooMatch();
  runtime.Scenes().LoadScene(Common::SCENE_GAME);
  for (int i = 0; i < 30; ++i) runtime.Step();  // built, started, text and shapes cached
  for (auto _ : state) runtime.Step();
  state.counters["rss_MiB"] = ResidentMiB();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
