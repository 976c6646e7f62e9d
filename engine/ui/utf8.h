#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::ui {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The number of code points of valid UTF-8 text.
std::size_t CountCodePoints(std::string_view text);
// Removes the last code point; false when the text is empty.
bool EraseLastCodePoint(std::string& text);
// The byte index of the code point before / after `index` (clamped to the text).
std::size_t PreviousCodePoint(std::string_view text, std::size_t index);
std::size_t NextCodePoint(std::string_view text, std::size_t index);
// The longest prefix of valid UTF-8 text holding at most `count` code points.
std::string_view FirstCodePoints(std::string_view text, std::size_t count);

}  // namespace engine::ui
