#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "server/games/store.h"

namespace games {

// The names of the boards and spans in the API's paths. The achievements the server grants are
// the rules library's AchievementIds, the game's own list.
struct Registration {
  static constexpr std::array<std::string_view, 4> BOARD_NAMES{"high-score", "total-matches",
                                                               "ranking", "daily"};
  static constexpr std::array<std::string_view, 3> SPAN_NAMES{"all", "week", "day"};

  static constexpr std::optional<Board> BoardNamed(std::string_view name) {
    for (std::size_t i = 0; i < BOARD_NAMES.size(); ++i)
      if (BOARD_NAMES[i] == name) return static_cast<Board>(i);
    return std::nullopt;
  }
  static constexpr std::optional<Span> SpanNamed(std::string_view name) {
    for (std::size_t i = 0; i < SPAN_NAMES.size(); ++i)
      if (SPAN_NAMES[i] == name) return static_cast<Span>(i);
    return std::nullopt;
  }
  static constexpr std::string_view NameOf(Board board) {
    return BOARD_NAMES[static_cast<std::size_t>(board)];
  }
  static constexpr std::string_view NameOf(Span span) {
    return SPAN_NAMES[static_cast<std::size_t>(span)];
  }
};

}  // namespace games
