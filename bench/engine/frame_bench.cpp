#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/backend/host.h"
#include "engine/core/game_object.h"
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

// One frame of the 200-object UI: with rendering (UI pass + software raster) or without.
void BM_HeadlessFrame200UiObjects(benchmark::State& state) {
  Log::ToNothing();
  HostOptions options = demo::DemoHostOptions();
  options.render = state.range(0) != 0;
  std::unique_ptr<AppHost> host = MakeHeadlessHost(options);
  Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  BuildNotes();
  runtime.Step();  // warm the text and shape caches
  for (auto _ : state) runtime.Step();
  state.SetItemsProcessed(state.iterations());
  Log::ToConsole();
}
BENCHMARK(BM_HeadlessFrame200UiObjects)
    ->ArgName("render")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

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
