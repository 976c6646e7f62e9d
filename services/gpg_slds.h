#pragma once

#include <string_view>

// The identifiers the games service gave the game's leaderboards and achievements. They belong
// to the game's registration with the service; these are the offline build's own names.
struct GPGSlds {
  static constexpr std::string_view leaderboard_baby_high_scores = "leaderboard_baby_high_scores";
  static constexpr std::string_view leaderboard_student_high_scores =
      "leaderboard_student_high_scores";
  static constexpr std::string_view leaderboard_genius_high_scores =
      "leaderboard_genius_high_scores";
  static constexpr std::string_view leaderboard_baby_total_matches =
      "leaderboard_baby_total_matches";
  static constexpr std::string_view leaderboard_student_total_matches =
      "leaderboard_student_total_matches";
  static constexpr std::string_view leaderboard_genius_total_matches =
      "leaderboard_genius_total_matches";
  static constexpr std::string_view leaderboard_baby_league_champions =
      "leaderboard_baby_league_champions";
  static constexpr std::string_view leaderboard_student_league_champions =
      "leaderboard_student_league_champions";
  static constexpr std::string_view leaderboard_genius_league_champions =
      "leaderboard_genius_league_champions";
  static constexpr std::string_view achievement_baby_challenger = "achievement_baby_challenger";
  static constexpr std::string_view achievement_student_competitor =
      "achievement_student_competitor";
  static constexpr std::string_view achievement_genius_contender = "achievement_genius_contender";
  static constexpr std::string_view achievement_babys_first_points =
      "achievement_babys_first_points";
  static constexpr std::string_view achievement_students_first_score =
      "achievement_students_first_score";
  static constexpr std::string_view achievement_genius_awakens = "achievement_genius_awakens";
  static constexpr std::string_view achievement_baby_champion = "achievement_baby_champion";
  static constexpr std::string_view achievement_student_victory = "achievement_student_victory";
  static constexpr std::string_view achievement_genius_grandmaster =
      "achievement_genius_grandmaster";
  static constexpr std::string_view achievement_welcome = "achievement_welcome";
};
