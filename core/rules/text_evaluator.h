#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The evaluator of expression texts (muparser). Natively it is a module of its own, loaded the
// first time a text is evaluated: a program that evaluates none (the level generator works on
// tokens) starts without the library and the OpenMP runtime it brings.

extern "C" {
// Receives the evaluator's message for a text it can't evaluate.
using TallinoEvaluationFailure = void (*)(const char* message, std::size_t length, void* context);

// The value of text[0, length) with `count` variables (names[i] bound to values[i]) into
// *value, and 1; or 0 after passing the reason to `fail`. Never throws.
using TallinoEvaluateText = int (*)(const char* text, std::size_t length, const char* const* names,
                                    double* values, std::size_t count, double* value,
                                    TallinoEvaluationFailure fail, void* context);
}

// The muparser value of the text with the variables, or nothing with the evaluator's message in
// `error`. Throws std::runtime_error when the evaluator can't be loaded.
std::optional<double> EvaluateText(std::string_view text,
                                   const std::map<std::string, double>* variables,
                                   std::string& error);
