// The reader of outside JSON on an array of many small objects, the shape that made the parse
// quadratic: a reader linear in the text takes about four times as long for four times the
// objects. And what `tallino-gen levels --levels 2` reads first: the bundled configuration with
// the games of levels 0 and 1 kept.

#include <array>
#include <string>

#include <benchmark/benchmark.h>

#include "content/config_document.h"
#include "content/json_input.h"
#include "core/rules/tokens.h"
#include "engine/file.h"

namespace {

// {"Level0": [{"a": 1}, {"a": 1}, ...]} with `count` objects, about 8 bytes each.
std::string ManySmallObjects(std::int64_t count) {
  std::string text = R"({"Level0": [)";
  for (std::int64_t i = 0; i < count; ++i) text += i == 0 ? R"({"a":1})" : R"(,{"a":1})";
  return text + "]}";
}

void BM_ParseManySmallObjects(benchmark::State& state) {
  const std::string text = ManySmallObjects(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ParseJsonInput(text, "bench"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseManySmallObjects)
    ->RangeMultiplier(4)
    ->Range(5000, 320000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_LoadKeptLevels(benchmark::State& state) {
  const std::string text = engine::ReadInputFile(TALLINO_BUNDLED_CONFIG);
  constexpr std::array<int, 1> REGENERATED{2};
  for (auto _ : state) {
    ConfigDocument config = ConfigDocument::Parse(text, "bench", REGENERATED);
    benchmark::DoNotOptimize(MakeGameList(config.Games(0)));
    benchmark::DoNotOptimize(MakeGameList(config.Games(1)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadKeptLevels)->Unit(benchmark::kMicrosecond);

}  // namespace
