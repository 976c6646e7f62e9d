/*
 * Builds log text from an exception's runtime type and message.
 */
#include "shell/exception_text.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

namespace {

std::string Demangle(const char* name) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free; a name it can't read is
  // returned as it came.
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

}  // namespace

std::string DescribeException(const std::exception& error) {
  return Demangle(typeid(error).name()) + ": " + error.what();
}

std::string DescribeCurrentException() {
  try {
    // Rethrows to learn the type; with no exception being handled this would end the program.
    throw;
  } catch (const std::exception& error) {
    return DescribeException(error);
  } catch (...) {
    return "unknown exception";
  }
}
