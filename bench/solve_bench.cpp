// Evaluation: our Solve of a text and of tokens, against raw muparser on the same text.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <muParser.h>

#include "core/rules/equation_solver.h"
#include "engine/log.h"

namespace {

// Times four ways of evaluating the same five expressions: muparser on the text, EquationSolver on
// the text, and its two calls on tokens. Each loop takes the next entry by an index modulo the
// list size, so one iteration is one expression and the time reported is a mean over the mix.
const std::vector<std::string> TEXTS = {"3 + 4 * 2", "9 * 2 - 5", "7 / 2 * 4",
                                        "12 - 3 + 30 + 6 * 10", "40 / 8 * 3 - 7 + 2"};
// Row k spells TEXTS[k]: -1 is plus, -2 minus, -3 times, -4 divide, so {3, -1, 4, -3, 2} is "3 + 4
// * 2". Change both lists together.
const std::vector<TokenList> TOKENS = {{3, -1, 4, -3, 2},
                                       {9, -3, 2, -2, 5},
                                       {7, -4, 2, -3, 4},
                                       {12, -2, 3, -1, 30, -1, 6, -3, 10},
                                       {40, -4, 8, -3, 3, -2, 7, -1, 2}};

void RawMuparser(benchmark::State& state) {
  mu::Parser parser;
  std::size_t i = 0;
  for (auto _ : state) {
    // Set anew each iteration, so parsing is timed along with the evaluation.
    parser.SetExpr(TEXTS[i++ % TEXTS.size()]);
    benchmark::DoNotOptimize(parser.Eval());
  }
}
BENCHMARK(RawMuparser);

void SolveText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(EquationSolver::Solve(TEXTS[i++ % TEXTS.size()]));
}
BENCHMARK(SolveText);

// With its "equation solved" line, logged to nowhere.
void SolveTokens(benchmark::State& state) {
  engine::Log::ToNothing();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(EquationSolver::Solve(TOKENS[i++ % TOKENS.size()]));
}
BENCHMARK(SolveTokens);

void SolveTokensAsText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(EquationSolver::SolveAsText(TOKENS[i++ % TOKENS.size()]));
}
BENCHMARK(SolveTokensAsText);

}  // namespace
