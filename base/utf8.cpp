/*
 * Checks, counts, steps through and cuts UTF-8 text by telling the bytes that start a sequence
 * from continuation bytes (10xxxxxx). Only IsValidUtf8 looks at whole sequences; the other
 * functions look just for continuation bytes and rely on well-formed input. EraseLastCodePoint
 * cuts where PreviousCodePoint lands.
 */
#include "base/utf8.h"

#include <algorithm>

namespace base {

namespace {

// Length of the sequence that starts with `lead`, 0 when `lead` cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms of ASCII, so they fall through to 0, as do the
  // continuation bytes 80 to BF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = SequenceLength(lead);
    if (length == 0 || i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      if (!IsContinuation(text[i + k])) return false;
    }
    if (length >= 3) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      // Overlong three- and four-byte forms, surrogates and values past U+10FFFF.
      if (lead == 0xE0 && second < 0xA0) return false;
      if (lead == 0xED && second > 0x9F) return false;
      if (lead == 0xF0 && second < 0x90) return false;
      if (lead == 0xF4 && second > 0x8F) return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::size_t CountCodePoints(std::string_view text) {
  // Each sequence has exactly one byte that is not a continuation: "né" is 3 bytes and counts 2.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

bool EraseLastCodePoint(std::string& text) {
  if (text.empty()) return false;
  text.erase(PreviousCodePoint(text, text.size()));
  return true;
}

std::size_t PreviousCodePoint(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  if (index == 0) return 0;
  --index;
  while (index > 0 && IsContinuation(text[index])) --index;
  return index;
}

std::size_t NextCodePoint(std::string_view text, std::size_t index) {
  if (index >= text.size()) return text.size();
  ++index;
  while (index < text.size() && IsContinuation(text[index])) ++index;
  return index;
}

std::string_view TruncateCodePoints(std::string_view text, std::size_t maxCodePoints) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    // Reached at the first byte past the last wanted code point, so that one keeps all its
    // continuation bytes.
    if (seen == maxCodePoints) return text.substr(0, i);
    ++seen;
  }
  return text;
}

std::string_view TruncateBytes(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte dropped; if it is a continuation, the cut would split a sequence.
  // "aé" (3 bytes) with maxBytes 2 moves end from 2 to 1 and gives "a".
  std::size_t end = maxBytes;
  while (end > 0 && IsContinuation(text[end])) --end;
  return text.substr(0, end);
}

}  // namespace base
