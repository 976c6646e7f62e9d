#pragma once

#include <string>
#include <string_view>

#include "engine/platform/input.h"

namespace engine {

// The key a script names: Escape (also Esc, Back), Enter (Return), Backspace, Delete, Tab,
// Space, Left, Right, Up, Down, Home, End, a letter A-Z or a digit 0-9; any letter case.
// Key::Unknown for anything else.
Key KeyFromName(std::string_view name);
// The script name of a key ("Escape", "Enter", "A", "7"); "Unknown" for none.
std::string_view KeyName(Key key);
// The names KeyFromName knows, for error messages.
std::string KnownKeyNames();

}  // namespace engine
