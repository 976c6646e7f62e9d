#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// One row of a leaderboard as its screen shows it.
struct BoardEntry {
  std::string name;
  std::int64_t value = 0;
  int rank = 0;  // 1 for the best value; equal values share a rank
};

// An achievement of the signed-in profile: unlocked at a moment (seconds since 1970), or not.
struct AchievementState {
  std::string id;
  std::optional<std::int64_t> unlockedAt;
};

// The games service's local store, one SQLite file: profiles, each profile's leaderboard values
// and unlocked achievements, and the profile signed in last. Every statement binds its values.
// Throws std::runtime_error when the file can't be opened or written.
class GamesStore {
 public:
  // An empty path keeps the store in memory for this run.
  explicit GamesStore(const std::filesystem::path& file);
  ~GamesStore();
  GamesStore(const GamesStore&) = delete;
  GamesStore& operator=(const GamesStore&) = delete;

  static constexpr const char* FILE_NAME = "games.db";

  // The profile signed in last, if any.
  std::optional<std::int64_t> CurrentProfile() const;
  // The profile of that name (made when new) becomes the current one.
  std::int64_t SignIn(std::string_view name);
  std::string ProfileName(std::int64_t profile) const;

  std::optional<std::int64_t> Score(std::int64_t profile, std::string_view board) const;
  void SetScore(std::int64_t profile, std::string_view board, std::int64_t value);
  // The best `count` entries, highest first.
  std::vector<BoardEntry> Top(std::string_view board, int count) const;
  // The profile's entry with its rank; none when it has no value on the board.
  std::optional<BoardEntry> Own(std::int64_t profile, std::string_view board) const;

  // False when it was unlocked before (the first date stays).
  bool Unlock(std::int64_t profile, std::string_view achievement, std::int64_t at);
  std::optional<std::int64_t> UnlockedAt(std::int64_t profile, std::string_view achievement) const;

 private:
  void Exec(const char* sql);

  sqlite3* db_ = nullptr;
};
