// Generation of a level list at the bundled bounds, logging to a file as the content tool does,
// beside the straightforward baseline (bench/baseline_generator.h): a linear uniqueness scan over
// the accepted games and the text evaluation for every candidate. Both draw the same numbers, so
// they must make the same list. tallino-gen-baseline times the same comparison as whole runs of
// the tool.

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "bench/baseline_generator.h"
#include "content/operation_generator.h"
#include "core/rules/common.h"
#include "engine/log.h"

namespace {

struct Bounds {
  int numbers, minValue, maxValue, maxResult, level;
};
constexpr Bounds LEVEL1 = {4, 1, 30, 100, 1};
constexpr Bounds LEVEL2 = {5, 1, 40, 200, 2};
constexpr std::array<OPERATOR, 4> OPERATORS = {OPERATOR::PLUS, OPERATOR::MINUS, OPERATOR::DIV,
                                               OPERATOR::MULT};
constexpr auto STALL = std::chrono::seconds(30);

void Seed() {
  Common::rnd.InitState(77);
  OperationGenerator::random.InitState(78);
}

std::filesystem::path LogFile() {
  return std::filesystem::temp_directory_path() / "tallino-generator-bench.log";
}

// A plain growing file: the tool's 64 MiB limit would make the benchmark, which writes gigabytes,
// mostly measure the disk replacing old parts. NOLOG=1 in the environment sends the log nowhere.
void LogToFile() {
  if (std::getenv("NOLOG") != nullptr) return engine::Log::ToNothing();
  engine::Log::ToFile(LogFile());
}

void EndLog() {
  engine::Log::ToNothing();
  std::error_code ignored;
  std::filesystem::remove(LogFile(), ignored);
}

GameListPtr Baseline(const Bounds& b, int total) {
  return BaselineCreateOperations(b.numbers, b.numbers - 1, b.minValue, b.maxValue, b.maxResult,
                                  STALL, total, b.level, OPERATORS);
}

GameListPtr Ours(const Bounds& b, int total) {
  return OperationGenerator::CreateOperations(b.numbers, b.numbers - 1, b.minValue, b.maxValue,
                                              b.maxResult, STALL, total, b.level, OPERATORS);
}

template <GameListPtr (*Generate)(const Bounds&, int)>
void Generation(benchmark::State& state, Bounds bounds) {
  LogToFile();
  auto total = static_cast<int>(state.range(0));
  Seed();
  GameListPtr reference = Generate == Ours ? Baseline(bounds, total) : Ours(bounds, total);
  for (auto _ : state) {
    Seed();
    GameListPtr games = Generate(bounds, total);
    if (std::ssize(*games) != total || ToCompactJson(*games) != ToCompactJson(*reference)) {
      state.SkipWithError("the two generators made different lists");
    }
  }
  state.SetComplexityN(total);
  EndLog();
}

void Level1(benchmark::State& state) {
  Generation<Ours>(state, LEVEL1);
}
void Level2(benchmark::State& state) {
  Generation<Ours>(state, LEVEL2);
}
void Level1Baseline(benchmark::State& state) {
  Generation<Baseline>(state, LEVEL1);
}
void Level2Baseline(benchmark::State& state) {
  Generation<Baseline>(state, LEVEL2);
}

BENCHMARK(Level1)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Level2)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Level1Baseline)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(Level2Baseline)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
