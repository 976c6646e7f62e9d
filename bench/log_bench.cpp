// The cost of one log line on the caller's thread, by destination.

#include <filesystem>

#include <benchmark/benchmark.h>

#include "core/logger.h"
#include "engine/log.h"

namespace {

void LineToFile(benchmark::State& state) {
  auto file = std::filesystem::temp_directory_path() / "tallino-log-bench.log";
  engine::Log::ToFile(file);
  for (auto _ : state) Logger::Log("EquationSolver: equation solved: 16 - 3 + 30 + 6 * 10 = 103");
  engine::Log::ToNothing();
  std::filesystem::remove(file);
}
BENCHMARK(LineToFile);

void LineToNothing(benchmark::State& state) {
  engine::Log::ToNothing();
  for (auto _ : state) Logger::Log("EquationSolver: equation solved: 16 - 3 + 30 + 6 * 10 = 103");
}
BENCHMARK(LineToNothing);

}  // namespace
