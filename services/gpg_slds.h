#pragma once

#include <array>
#include <string_view>

#include "core/rules/achievement_ids.h"

// The identifiers the games service gave the game's leaderboards and achievements. They belong
// to the game's registration with the service; these are the offline build's own names, the
// achievements' from the rules library's list, which the server grants from too.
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
  static constexpr std::string_view achievement_baby_challenger = AchievementIds::FIRST_MATCH[0];
  static constexpr std::string_view achievement_student_competitor = AchievementIds::FIRST_MATCH[1];
  static constexpr std::string_view achievement_genius_contender = AchievementIds::FIRST_MATCH[2];
  static constexpr std::string_view achievement_babys_first_points = AchievementIds::FIRST_SCORE[0];
  static constexpr std::string_view achievement_students_first_score =
      AchievementIds::FIRST_SCORE[1];
  static constexpr std::string_view achievement_genius_awakens = AchievementIds::FIRST_SCORE[2];
  static constexpr std::string_view achievement_baby_champion = AchievementIds::WINNER[0];
  static constexpr std::string_view achievement_student_victory = AchievementIds::WINNER[1];
  static constexpr std::string_view achievement_genius_grandmaster = AchievementIds::WINNER[2];
  static constexpr std::string_view achievement_welcome = AchievementIds::WELCOME;
};

// The kinds of leaderboard each level has, in the order the leaderboard screen shows them.
enum class BoardKind { HIGH_SCORE, TOTAL_MATCHES, RANKING };

struct LeaderboardInfo {
  std::string_view id;
  int level;
  BoardKind kind;
};

struct AchievementInfo {
  std::string_view id;
  // What the trophies screen calls it.
  std::string_view title;
};

// Every leaderboard and achievement of the game, in one list: the games services accept only
// these, and their screens show them in this order.
struct GameRegistration {
  static constexpr std::array<LeaderboardInfo, 9> BOARDS{{
      {GPGSlds::leaderboard_baby_high_scores, 0, BoardKind::HIGH_SCORE},
      {GPGSlds::leaderboard_baby_total_matches, 0, BoardKind::TOTAL_MATCHES},
      {GPGSlds::leaderboard_baby_league_champions, 0, BoardKind::RANKING},
      {GPGSlds::leaderboard_student_high_scores, 1, BoardKind::HIGH_SCORE},
      {GPGSlds::leaderboard_student_total_matches, 1, BoardKind::TOTAL_MATCHES},
      {GPGSlds::leaderboard_student_league_champions, 1, BoardKind::RANKING},
      {GPGSlds::leaderboard_genius_high_scores, 2, BoardKind::HIGH_SCORE},
      {GPGSlds::leaderboard_genius_total_matches, 2, BoardKind::TOTAL_MATCHES},
      {GPGSlds::leaderboard_genius_league_champions, 2, BoardKind::RANKING},
  }};
  static constexpr std::array<AchievementInfo, 10> ACHIEVEMENTS{{
      {GPGSlds::achievement_welcome, "Welcome"},
      {GPGSlds::achievement_baby_challenger, "Baby challenger"},
      {GPGSlds::achievement_babys_first_points, "Baby's first points"},
      {GPGSlds::achievement_baby_champion, "Baby champion"},
      {GPGSlds::achievement_student_competitor, "Student competitor"},
      {GPGSlds::achievement_students_first_score, "Student's first score"},
      {GPGSlds::achievement_student_victory, "Student victory"},
      {GPGSlds::achievement_genius_contender, "Genius contender"},
      {GPGSlds::achievement_genius_awakens, "Genius awakens"},
      {GPGSlds::achievement_genius_grandmaster, "Genius grandmaster"},
  }};

  // The leaderboard of a kind at a level; empty outside levels 0 to 2.
  static constexpr std::string_view Board(BoardKind kind, int level) {
    for (const LeaderboardInfo& board : BOARDS)
      if (board.kind == kind && board.level == level) return board.id;
    return {};
  }
  static constexpr bool IsBoard(std::string_view id) {
    for (const LeaderboardInfo& board : BOARDS)
      if (board.id == id) return true;
    return false;
  }
  static constexpr bool IsAchievement(std::string_view id) {
    for (const AchievementInfo& achievement : ACHIEVEMENTS)
      if (achievement.id == id) return true;
    return false;
  }
};
