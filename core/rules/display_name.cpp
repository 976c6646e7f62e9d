#include "core/rules/display_name.h"

namespace {

bool Allowed(char32_t c) {
  if (c == U' ' || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
    return true;
  // Latin letters with marks, Greek and Cyrillic; × and ÷ sit among the Latin ones.
  if (c == U'\u00D7' || c == U'\u00F7') return false;
  return (c >= 0x00C0 && c <= 0x024F) || (c >= 0x0370 && c <= 0x03FF && c != 0x037E) ||
         (c >= 0x0400 && c <= 0x04FF);
}

// The code point starting at `i`, moving `i` past it; none for a sequence that is not
// well-formed UTF-8 (overlong, a surrogate, past U+10FFFF, cut short).
std::optional<char32_t> Next(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t c = lead;
  if (lead >= 0x80) {
    if (lead >= 0xC2 && lead <= 0xDF)
      extra = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
      extra = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
      extra = 3;
    else
      return std::nullopt;
    c = lead & (0x3F >> extra);
  }
  if (i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t LOWEST[] = {0, 0x80, 0x800, 0x10000};
  if (c < LOWEST[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

}  // namespace

std::optional<std::string> CleanDisplayName(std::string_view typed) {
  const std::size_t first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view name = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++count) {
    const std::optional<char32_t> c = Next(name, i);
    if (!c || !Allowed(*c)) return std::nullopt;
  }
  if (count < 1 || count > DISPLAY_NAME_MAX) return std::nullopt;
  return std::string(name);
}
