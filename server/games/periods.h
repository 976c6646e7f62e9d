#pragma once

#include <cstdint>
#include <string>

#include "server/games/store.h"

namespace games {

// The key of the span's period that holds `ms` (milliseconds since 1970, UTC): "all", the
// day's number ("d20811") or the number of the week's Monday ("w20808").
inline std::string PeriodKey(Span span, std::int64_t ms) {
  constexpr std::int64_t DAY_MS = 86'400'000;
  const std::int64_t day = ms >= 0 ? ms / DAY_MS : (ms - DAY_MS + 1) / DAY_MS;
  switch (span) {
    case Span::ALL:
      return "all";
    case Span::DAY:
      return "d" + std::to_string(day);
    case Span::WEEK:
      // 1970-01-01 was a Thursday: three days after a Monday.
      return "w" + std::to_string(day - (((day + 3) % 7) + 7) % 7);
  }
  return "all";
}

}  // namespace games
