// One log line after another, by destination: with the text made by the caller, with the message
// made later from the values, and with those in a batch (as the generator logs). To a file the
// figure is the slower of the caller's thread and the file's own threads.

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "core/rules/logger.h"
#include "engine/log.h"

namespace {

constexpr std::array<int, 10> SOLVED = {103, 16, -2, 3, -1, 30, -1, 6, -3, 10};

char* WriteSolved(char* out, std::span<const int> values) {
  constexpr std::string_view TEXT = "EquationSolver: equation solved: ";
  out = std::copy(TEXT.begin(), TEXT.end(), out);
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (i > 1) *out++ = ' ';
    out = std::to_chars(out, out + 11, values[i]).ptr;
  }
  out = std::copy_n(" = ", 3, out);
  return std::to_chars(out, out + 11, values[0]).ptr;
}

std::size_t SolvedBytes(std::span<const int> values) {
  return 33 + 12 * values.size() + 3 + 11;
}

std::filesystem::path LogFile() {
  return std::filesystem::temp_directory_path() / "tallino-log-bench.log";
}

void LineToFile(benchmark::State& state) {
  engine::Log::ToFile(LogFile());
  for (auto _ : state) Logger::Log("EquationSolver: equation solved: 16 - 3 + 30 + 6 * 10 = 103");
  engine::Log::ToNothing();
  std::filesystem::remove(LogFile());
}
BENCHMARK(LineToFile);

void DeferredLineToFile(benchmark::State& state) {
  engine::Log::ToFile(LogFile());
  for (auto _ : state) Logger::LogDeferred<WriteSolved, SolvedBytes>(std::span<const int>(SOLVED));
  engine::Log::ToNothing();
  std::filesystem::remove(LogFile());
}
BENCHMARK(DeferredLineToFile);

void BatchedDeferredLineToFile(benchmark::State& state) {
  engine::Log::ToFile(LogFile());
  {
    engine::LogBatch batch;
    for (auto _ : state)
      Logger::LogDeferred<WriteSolved, SolvedBytes>(std::span<const int>(SOLVED));
  }
  engine::Log::ToNothing();
  std::filesystem::remove(LogFile());
}
BENCHMARK(BatchedDeferredLineToFile);

void BatchedDeferredLineToNothing(benchmark::State& state) {
  engine::Log::ToNothing();
  engine::LogBatch batch;
  for (auto _ : state) Logger::LogDeferred<WriteSolved, SolvedBytes>(std::span<const int>(SOLVED));
}
BENCHMARK(BatchedDeferredLineToNothing);

void LineToNothing(benchmark::State& state) {
  engine::Log::ToNothing();
  for (auto _ : state) Logger::Log("EquationSolver: equation solved: 16 - 3 + 30 + 6 * 10 = 103");
}
BENCHMARK(LineToNothing);

}  // namespace
