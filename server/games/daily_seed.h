#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/rules/daily_draw.h"

namespace games {

// The seed of a day's games at a level: the first 8 bytes of HMAC-SHA256 under the server's
// secret of "YYYY-MM-DD|level". Without the secret nobody computes tomorrow's draw.
std::uint64_t DailySeed(std::string_view secret, daily::Day day, int level);

}  // namespace games
