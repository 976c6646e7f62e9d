#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace games {

// A player's token: 256 random bits from the system's generator, as 64 hexadecimal digits.
// The player keeps it; the server keeps only its hash and never writes it to the log.
std::string NewToken();
// The SHA-256 of the token, hexadecimal.
std::string HashToken(std::string_view token);
// The token of an "Authorization: Bearer ..." header; none when the header is not of that
// form or the token not of the shape NewToken gives.
std::optional<std::string> BearerToken(std::string_view header);

}  // namespace games
