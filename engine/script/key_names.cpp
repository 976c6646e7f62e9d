/*
 * Translates between the key names a script writes and Key values, both ways. KeyFromName works
 * out letters and digits by arithmetic and looks other names up in the NAMED table; KeyName goes
 * back through fixed strings. Both count on the enum keeping A-Z, 0-9 and Escape to End as
 * unbroken runs.
 */
#include "engine/script/key_names.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {

namespace {

constexpr std::array<std::pair<std::string_view, Key>, 15> NAMED = {{
    {"escape", Key::Escape},
    {"esc", Key::Escape},
    {"back", Key::Escape},
    {"enter", Key::Enter},
    {"return", Key::Enter},
    {"backspace", Key::Backspace},
    {"delete", Key::Delete},
    {"tab", Key::Tab},
    {"space", Key::Space},
    {"left", Key::Left},
    {"right", Key::Right},
    {"up", Key::Up},
    {"down", Key::Down},
    {"home", Key::Home},
    {"end", Key::End},
}};

// `b` must already be lower case, as only `a` is lowered; a capital in NAMED would never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

}  // namespace

Key KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // A single character is settled here without the table: "c" becomes 'C', so Key::A + 2.
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    return Key::Unknown;
  }
  for (const auto& [known, key] : NAMED) {
    if (SameIgnoringCase(name, known)) return key;
  }
  return Key::Unknown;
}

std::string_view KeyName(Key key) {
  static constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr std::string_view DIGITS = "0123456789";
  int index = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return LETTERS.substr(index - static_cast<int>(Key::A), 1);
  if (key >= Key::Num0 && key <= Key::Num9) {
    return DIGITS.substr(index - static_cast<int>(Key::Num0), 1);
  }
  // Same order as the enum from Escape to End, since the index is the distance from Key::Escape.
  static constexpr std::array<std::string_view, 12> SPECIAL = {
      "Escape", "Enter", "Backspace", "Delete", "Tab",  "Space",
      "Left",   "Right", "Up",        "Down",   "Home", "End"};
  if (key >= Key::Escape && key <= Key::End) {
    return SPECIAL[index - static_cast<int>(Key::Escape)];
  }
  return "Unknown";
}

// Written by hand, so a key added to NAMED needs adding here too.
std::string KnownKeyNames() {
  return "Escape (Back), Enter, Backspace, Delete, Tab, Space, Left, Right, Up, Down, Home, End, "
         "A-Z, 0-9";
}

}  // namespace engine
