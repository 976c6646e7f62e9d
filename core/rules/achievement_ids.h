#pragma once

#include <array>
#include <string_view>

// The game's achievements by the identifiers it registered them under: the games service
// grants these and the game's screens show them, both from this one list.
struct AchievementIds {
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

  // Every achievement: the welcome, then each level's first match, first score and win.
  static constexpr std::array<std::string_view, 1 + 3 * LEVELS> ALL{
      WELCOME,        FIRST_MATCH[0], FIRST_SCORE[0], WINNER[0],      FIRST_MATCH[1],
      FIRST_SCORE[1], WINNER[1],      FIRST_MATCH[2], FIRST_SCORE[2], WINNER[2]};
};
