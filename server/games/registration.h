#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "server/games/store.h"

namespace games {

// The names of the boards in the API's paths and the achievements the server grants, by the
// identifiers the game registered them under (the game's list of them is checked against this
// one by a test).
struct Registration {
  static constexpr std::array<std::string_view, 4> BOARD_NAMES{"high-score", "total-matches",
                                                               "ranking", "daily"};
  static constexpr std::array<std::string_view, 3> SPAN_NAMES{"all", "week", "day"};

  static constexpr std::string_view WELCOME = "achievement_welcome";
  // By level: the first match played, the first score posted, a match won.
  static constexpr std::array<std::string_view, 3> FIRST_MATCH{"achievement_baby_challenger",
                                                               "achievement_student_competitor",
                                                               "achievement_genius_contender"};
  static constexpr std::array<std::string_view, 3> FIRST_SCORE{"achievement_babys_first_points",
                                                               "achievement_students_first_score",
                                                               "achievement_genius_awakens"};
  static constexpr std::array<std::string_view, 3> WINNER{
      "achievement_baby_champion", "achievement_student_victory", "achievement_genius_grandmaster"};

  static constexpr int LEVELS = 3;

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
