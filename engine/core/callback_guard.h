#pragma once

#include <exception>
#include <string_view>

namespace engine {

class GameObject;

// Logs an exception that escaped a callback of the object's: "Exception: <what> (<callback> of
// '<object name>')". `object` may be null.
void LogCallbackException(std::string_view callback, const GameObject* object,
                          std::exception_ptr error);

// Runs one of an object's callbacks (a behaviour's Update, a button's click handler, ...) so
// that an exception escaping it is logged with the object's name and the frame goes on: one
// faulty object must not end the program. Returns false when it threw.
template <class Fn>
bool GuardCallback(std::string_view callback, const GameObject* object, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    LogCallbackException(callback, object, std::current_exception());
    return false;
  }
}

}  // namespace engine
