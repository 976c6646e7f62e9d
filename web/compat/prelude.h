// Included first in every file of the browser build (cmake/web-dependencies.cmake): what
// emscripten's C and C++ libraries do differently from the native ones.
#pragma once

#include <memory>
#include <type_traits>

#include <limits.h>

// musl's <limits.h> names the memory page PAGE_SIZE, a name the game uses for its page.
#undef PAGE_SIZE

#ifndef __cpp_lib_smart_ptr_for_overwrite
namespace std {
// C++20's make_unique_for_overwrite, which this libc++ predates (arrays of unknown bound).
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t size) {
  return unique_ptr<T>(new remove_extent_t<T>[size]);
}
}  // namespace std
#endif
