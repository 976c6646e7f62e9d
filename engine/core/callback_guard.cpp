/*
 * Turns a caught exception of whatever type into one error line in the log.
 */
#include "engine/core/callback_guard.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/log.h"

namespace engine {

void LogCallbackException(std::string_view callback, const GameObject* object,
                          std::exception_ptr error) {
  std::string what = "an unknown exception";
  try {
    // Rethrowing lets the catch clauses tell the type; what is not a std::exception keeps the
    // default text.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::string line = "Exception: " + what + " (" + std::string(callback) + " of '";
  line += object != nullptr ? object->Name() : std::string("?");
  line += "')";
  Log::Error(line);
}

}  // namespace engine
