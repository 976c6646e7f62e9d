#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The number of code points of well-formed UTF-8 text.
std::size_t CountCodePoints(std::string_view text);

// Removes the last code point; false when the text is empty.
bool EraseLastCodePoint(std::string& text);

// The byte index of the code point before / after `index` (clamped to the text).
std::size_t PreviousCodePoint(std::string_view text, std::size_t index);
std::size_t NextCodePoint(std::string_view text, std::size_t index);

// The first `maxCodePoints` code points of `text`. The cut always falls between two sequences,
// so the result stays well-formed when the input was.
std::string_view TruncateCodePoints(std::string_view text, std::size_t maxCodePoints);

// The longest start of `text` of at most `maxBytes` bytes that ends between two sequences.
std::string_view TruncateBytes(std::string_view text, std::size_t maxBytes);

}  // namespace base
