/*
 * Evaluates an expression text through a C function that is either looked up in a module opened at
 * run time or linked in, as TALLINO_EVALUATOR_MODULE decides. EvaluateText fetches the function,
 * flattens the variable map into two parallel arrays and turns the returned flag into a value or
 * nullopt. On a failure the reason arrives through KeepMessage, whose context is the caller's
 * error string.
 */
#include "core/rules/text_evaluator.h"

#include <stdexcept>
#include <vector>

#ifdef TALLINO_EVALUATOR_MODULE
#include <filesystem>
#include <system_error>

#include <dlfcn.h>
#else
extern "C" int tallino_evaluate_text(const char* text, std::size_t length, const char* const* names,
                                     double* values, std::size_t count, double* value,
                                     TallinoEvaluationFailure fail, void* context) noexcept;
#endif

namespace {

#ifdef TALLINO_EVALUATOR_MODULE
// The module as installed beside the program (TALLINO_EVALUATOR_INSTALLED is relative to the
// programs' folder), else the build tree's: the order the shipped data is looked up in.
void* OpenModule(std::string& tried) {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  // The error_code overload makes a failed read skip the installed place instead of throwing, so
  // the build tree's path is then the only one tried.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) places.push_back(program.parent_path() / TALLINO_EVALUATOR_INSTALLED);
  places.emplace_back(TALLINO_EVALUATOR_MODULE);
  for (const auto& place : places) {
    if (!std::filesystem::exists(place, error)) continue;
    if (void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    // A module that exists but doesn't open ends the search: the next place isn't tried, and
    // dlerror's text becomes the reason.
    tried = dlerror();
    return nullptr;
  }
  tried = "neither " + places.front().string() + " nor " + places.back().string() + " exists";
  return nullptr;
}

TallinoEvaluateText LoadEvaluator() {
  std::string problem;
  void* module = OpenModule(problem);
  if (module != nullptr) {
    if (void* symbol = dlsym(module, "tallino_evaluate_text")) {
      return reinterpret_cast<TallinoEvaluateText>(symbol);
    }
    problem = dlerror();
  }
  throw std::runtime_error("the expression evaluator can't be loaded: " + problem);
}

TallinoEvaluateText Evaluator() {
  // Loaded once for the process; a failed load is tried again by the next evaluation.
  static TallinoEvaluateText evaluator = LoadEvaluator();
  return evaluator;
}
#else
TallinoEvaluateText Evaluator() {
  return tallino_evaluate_text;
}
#endif

// Called from the module, which no exception may cross.
void KeepMessage(const char* message, std::size_t length, void* context) noexcept {
  auto* kept = static_cast<std::string*>(context);
  try {
    kept->assign(message, length);
  } catch (...) {
    // The assignment can run out of memory; the message is then left empty, since an exception
    // leaving a noexcept function would end the program.
    kept->clear();
  }
}

}  // namespace

std::optional<double> EvaluateText(std::string_view text,
                                   const std::map<std::string, double>* variables,
                                   std::string& error) {
  TallinoEvaluateText evaluate = Evaluator();
  // names[i] and values[i] come from the same map entry. The name pointers borrow the map's own
  // strings, so the map must stay unchanged until the call returns. A null map gives a count of 0.
  std::vector<const char*> names;
  std::vector<double> values;
  if (variables != nullptr) {
    for (const auto& [name, value] : *variables) {
      names.push_back(name.c_str());
      values.push_back(value);
    }
  }
  double value = 0;
  if (evaluate(text.data(), text.size(), names.data(), values.data(), names.size(), &value,
               KeepMessage, &error) != 0) {
    return value;
  }
  return std::nullopt;
}
