// A frame of the page turn on the software renderer: the book laid out at a point of the turn
// and drawn whole over the new screen, at a phone's size and at a desktop's. Each frame holds
// the turn a little further on, as a running turn does, so nothing is drawn from a cache.

#include <memory>

#include <benchmark/benchmark.h>

#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "transitions/page_curl_book.h"

namespace {

// A page of squared paper with a coloured block, so the texture is not one colour.
std::shared_ptr<engine::Sprite> Paper(int width, int height) {
  engine::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool line = x % 24 == 0 || y % 24 == 0;
      bool block = x > width / 4 && x < width * 3 / 4 && y > height / 3 && y < height / 2;
      image.SetColor(x, y,
                     block  ? engine::Color{1.0f, 0.85f, 0.4f, 1}
                     : line ? engine::Color{0.75f, 0.85f, 0.95f, 1}
                            : engine::Color{0.98f, 0.97f, 0.93f, 1});
    }
  }
  return engine::Sprite::Whole(std::make_shared<engine::Texture>(std::move(image)));
}

void BM_PageTurnFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  engine::Log::ToNothing();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  auto renderer = engine::MakeOffscreenRenderer(width, height);
  engine::Runtime runtime(std::make_unique<engine::ManualClock>());
  engine::GameObject& holder = engine::GameObject::Create("PageTurn");
  holder.AddComponent<engine::ui::RectTransform>();
  holder.AddComponent<engine::ui::Canvas>();
  engine::GameObject& object = engine::GameObject::Create("Book", holder.GetHandle());
  auto& rect = object.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({static_cast<float>(width), static_cast<float>(height)});
  auto& book = object.AddComponent<PageCurlBook>();
  book.firstPage = Paper(width, height);
  book.Init();
  runtime.Step();
  engine::DrawList list;
  int frame = 0;
  for (auto _ : state) {
    // From 10 % to 90 % of the turn and back to 10 %, 100 frames a sweep.
    book.Hold(0.1f + 0.8f * static_cast<float>(frame++ % 100) / 100);
    list.Clear();
    book.Populate(engine::ui::DrawContext{rect.Frame(), &list});
    renderer->Clear(engine::Color{1, 1, 1, 1});
    renderer->Draw(list);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PageTurnFrame)
    ->Args({540, 960})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(3);

}  // namespace
