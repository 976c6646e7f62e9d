// The text evaluator and the token reader on any text: a value, the error value or a refusal
// by exception, never a crash or undefined behaviour.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "core/rules/equation_solver.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::ToNothing();
  // The evaluator reports each failure on standard output.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    EquationSolver::Solve(text);
  } catch (const std::invalid_argument&) {
  }
  TokenList tokens;
  try {
    tokens = EquationSolver::StringToTokens(text);
  } catch (const std::logic_error&) {
    return 0;
  }
  if (!tokens.empty()) EquationSolver::Solve(tokens);
  return 0;
}
