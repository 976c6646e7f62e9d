#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "engine/backend/host.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tools/demo/demo_scene.h"

namespace {

using namespace engine;

// 100 post-it notes in a 10 × 10 grid, each a rounded image with a shadow and a text child:
// 200 UI objects on a 540 × 960 canvas.
void BuildNotes() {
  GameObject& root = GameObject::Create("Canvas");
  root.AddComponent<ui::RectTransform>();
  root.AddComponent<ui::Canvas>().referenceResolution = {540, 960};
  for (int i = 0; i < 100; ++i) {
    GameObject& note = GameObject::Create("Note", root.GetHandle());
    note.AddComponent<ui::RectTransform>()
        .SetAnchoredPosition({-243.0f + 54 * (i % 10), -430.0f + 90 * (i / 10)})
        .SetSizeDelta({48, 48})
        .layout.rotation = static_cast<float>(i % 7 - 3);
    auto& image = note.AddComponent<ui::Image>();
    image.shape = ui::ImageShape::RoundedRect;
    image.color = Color::Hex(i % 2 == 0 ? 0xFFE66D : 0xA0C4FF);
    image.shadowOffset = {3, -4};
    GameObject& label = GameObject::Create("Label", note.GetHandle());
    label.AddComponent<ui::RectTransform>().Stretch();
    const char digit[] = {static_cast<char>('0' + i % 10), '\0'};
    label.AddComponent<ui::Text>().SetText(digit);
  }
}

std::unique_ptr<AppHost> MakeBenchHost(bool render) {
  HostOptions options = demo::DemoHostOptions();
  options.render = render;
  return MakeHeadlessHost(options);
}

// What a frame redraws on the software renderer: `whole` 1 redraws everything every frame (as
// every frame did before frames were compared), 0 only what changed.
void Redraw(AppHost& host, bool whole) {
  if (!whole) return;
  if (auto* renderer = dynamic_cast<SdlRenderer*>(host.GetRenderer())) renderer->InvalidateFrame();
}

GameObject& FindRoot() {
  return FindObjectOfType<ui::Canvas>()->gameObject();
}

std::vector<ui::RectTransform*> NoteRects() {
  std::vector<ui::RectTransform*> rects;
  for (GameObject* note : FindRoot().Children()) {
    if (note->Name() == "Note") rects.push_back(note->GetComponent<ui::RectTransform>());
  }
  return rects;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One frame of the 200-object UI: with rendering (UI pass + software raster) or without.
void BM_HeadlessFrame200UiObjects(benchmark::State& state) {
  Log::ToNothing();
  bool whole = state.range(1) != 0;
  std::unique_ptr<AppHost> host = MakeBenchHost(state.range(0) != 0);
  Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  BuildNotes();
  runtime.Step();  // warm the text and shape caches
  for (auto _ : state) {
    Redraw(*host, whole);
    runtime.Step();
  }
  state.SetItemsProcessed(state.iterations());
  Log::ToConsole();
}
BENCHMARK(BM_HeadlessFrame200UiObjects)
    ->ArgNames({"render", "whole"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

// The same UI with a running clock label at the top (as a round's timer) changing every frame;
// `changes` 2 adds a counting score at the bottom, 3 turns every note a little every frame
// (nothing stays as it was).
void BM_HeadlessFrameWithChanges(benchmark::State& state) {
  Log::ToNothing();
  int changes = static_cast<int>(state.range(0));
  bool whole = state.range(1) != 0;
  std::unique_ptr<AppHost> host = MakeBenchHost(true);
  Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  BuildNotes();
  GameObject& clock = GameObject::Create("Timer", FindRoot().GetHandle());
  clock.AddComponent<ui::RectTransform>().SetAnchoredPosition({0, 450}).SetSizeDelta({160, 40});
  auto& label = clock.AddComponent<ui::Text>();
  GameObject& scoreObject = GameObject::Create("Score", FindRoot().GetHandle());
  scoreObject.AddComponent<ui::RectTransform>().SetAnchoredPosition({0, -460}).SetSizeDelta(
      {160, 30});
  auto& score = scoreObject.AddComponent<ui::Text>();
  std::vector<ui::RectTransform*> notes = NoteRects();
  runtime.Step();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    label.SetText(std::to_string(90 - frame / 60 % 90) + "." + std::to_string(frame % 60 / 6));
    if (changes >= 2) score.SetText(std::to_string(frame * 7));
    if (changes >= 3) {
      for (ui::RectTransform* note : notes)
        note->layout.rotation = static_cast<float>(frame % 7 - 3);
    }
    Redraw(*host, whole);
    runtime.Step();
  }
  state.SetItemsProcessed(state.iterations());
  Log::ToConsole();
}
BENCHMARK(BM_HeadlessFrameWithChanges)
    ->ArgNames({"changes", "whole"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Unit(benchmark::kMicrosecond);

// The CPU a window showing the unchanged 200-object UI takes: process CPU time over wall time
// for two seconds. `idle` 1 lets the loop sleep on unchanged frames; `whole` 1 draws and
// presents every frame as before. Needs a display (run it under xvfb-run).
void BM_IdleWindowCpu(benchmark::State& state) {
  Log::ToNothing();
  HostOptions options = demo::DemoHostOptions();
  options.audio = false;
  std::unique_ptr<AppHost> host = MakeWindowHost(options);
  if (host == nullptr) {
    state.SkipWithError("no window here (no display?)");
    Log::ToConsole();
    return;
  }
  Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  runtime.GetTime().targetFrameRate = 60;
  runtime.SetIdleAllowed(state.range(0) != 0);
  bool whole = state.range(1) != 0;
  BuildNotes();
  // The first frames (window shown, textures uploaded) are not idle.
  for (int i = 0; i < 30; ++i) runtime.Step();
  double share = 0;
  for (auto _ : state) {
    double cpuStart = CpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - wallStart < std::chrono::seconds(2)) {
      Redraw(*host, whole);
      runtime.Step();
    }
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    share = (CpuSeconds() - cpuStart) / wall.count();
  }
  state.counters["cpu_percent"] = 100 * share;
  Log::ToConsole();
}
BENCHMARK(BM_IdleWindowCpu)
    ->ArgNames({"idle", "whole"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// From nothing to the demo page's first drawn frame: host (offscreen renderer, fonts), runtime,
// scene registration, the load at the end of frame 1 and the frame that draws it.
void BM_StartToFirstDemoFrame(benchmark::State& state) {
  Log::ToNothing();
  Preferences::SetShared(Preferences::InMemory());
  for (auto _ : state) {
    std::unique_ptr<AppHost> host = MakeHeadlessHost(demo::DemoHostOptions());
    Runtime runtime(host->MakeClock());
    runtime.SetFrameHost(host.get());
    demo::RegisterDemoScene(runtime.Scenes());
    runtime.Scenes().LoadScene(demo::DEMO_SCENE);
    runtime.Step();
    runtime.Step();
    benchmark::DoNotOptimize(host->GetRenderer()->ReadPixels(0, 0, 1, 1));
  }
  Log::ToConsole();
}
BENCHMARK(BM_StartToFirstDemoFrame)->Unit(benchmark::kMillisecond);

}  // namespace
