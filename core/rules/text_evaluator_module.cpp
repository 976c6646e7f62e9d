// The evaluator itself: muparser behind a C function, the only thing the module shows. Nothing
// of the C++ runtime crosses it, so a program with a runtime of its own can load it.

#include <cstring>
#include <exception>
#include <string>

#include <muParser.h>

#include "core/rules/text_evaluator.h"

namespace {

mu::Parser& ThreadParser() {
  thread_local mu::Parser parser;
  return parser;
}

void Report(TallinoEvaluationFailure fail, void* context, const char* message) {
  fail(message, std::strlen(message), context);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tallino_evaluate_text(
    const char* text, std::size_t length, const char* const* names, double* values,
    std::size_t count, double* value, TallinoEvaluationFailure fail, void* context) noexcept {
  try {
    mu::Parser& parser = ThreadParser();
    try {
      // The parser keeps the addresses of its variables: they are dropped before the caller's
      // values go.
      parser.ClearVar();
      for (std::size_t i = 0; i < count; ++i) parser.DefineVar(names[i], &values[i]);
      parser.SetExpr(std::string(text, length));
      *value = parser.Eval();
      parser.ClearVar();
      return 1;
    } catch (const mu::Parser::exception_type& error) {
      parser.ClearVar();
      const std::string& message = error.GetMsg();
      fail(message.data(), message.size(), context);
    }
  } catch (const std::exception& error) {
    Report(fail, context, error.what());
  } catch (...) {
    Report(fail, context, "the evaluator failed");
  }
  return 0;
}
