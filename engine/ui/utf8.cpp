/*
 * Validates, counts and cuts UTF-8 held as raw bytes. Only IsValidUtf8 decodes sequences; the
 * other functions find code point boundaries by skipping continuation bytes, so they rely on text
 * that is already valid.
 */
#include "engine/ui/utf8.h"

#include <algorithm>
#include <cstdint>

namespace engine::ui {

namespace {

bool IsContinuation(unsigned char byte) {
  // Continuation bytes have 10 as their top bits: 0xA9 gives 0x80, while the lead byte 0xC3 gives
  // 0xC0.
  return (byte & 0xC0) == 0x80;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before the loop reads past it.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto byte = static_cast<unsigned char>(text[i + k]);
      if (!IsContinuation(byte)) return false;
      value = (value << 6) | (byte & 0x3F);
    }
    // Indexed by length, the smallest value that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong; C3 A9 decodes to 0xE9 and passes.
    static constexpr std::uint32_t MINIMUM[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < MINIMUM[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::size_t CountCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

bool EraseLastCodePoint(std::string& text) {
  if (text.empty()) return false;
  std::size_t end = text.size() - 1;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  text.erase(end);
  return true;
}

std::string_view FirstCodePoints(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
    // The cut falls on the lead byte of the first code point too many, so the last one kept has
    // all its bytes.
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

namespace {
bool Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::size_t PreviousCodePoint(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  if (index == 0) return 0;
  // Stepping back first makes an index inside a sequence land on that sequence's own start.
  --index;
  while (index > 0 && Continuation(text[index])) --index;
  return index;
}

std::size_t NextCodePoint(std::string_view text, std::size_t index) {
  if (index >= text.size()) return text.size();
  ++index;
  while (index < text.size() && Continuation(text[index])) ++index;
  return index;
}

}  // namespace engine::ui
