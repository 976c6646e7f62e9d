#pragma once

#include <optional>
#include <string>
#include <string_view>

// A display name as a player may choose it: letters, digits and blanks, 1 to 20 characters of
// valid UTF-8, not only blanks. Returns the name without blanks at its ends, or none. The game's
// sign-in dialog and the shared games service both hold names to this one rule.
std::optional<std::string> CleanDisplayName(std::string_view typed);

// The longest display name, in characters.
inline constexpr std::size_t DISPLAY_NAME_MAX = 20;
