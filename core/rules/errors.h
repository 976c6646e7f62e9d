#pragma once

#include <stdexcept>
#include <string>

// The kinds of error the game raises with fixed messages. An argument error is
// std::invalid_argument; these two carry what it does not.

// An argument outside its range; `paramName` names the argument, what() is the fixed message.
class ArgumentOutOfRangeError : public std::out_of_range {
 public:
  ArgumentOutOfRangeError(std::string paramName, const std::string& message)
      : std::out_of_range(message), paramName(std::move(paramName)) {}
  std::string paramName;
};

// An operation that can't be carried out in the present state.
class InvalidOperationError : public std::logic_error {
  using std::logic_error::logic_error;
};
