#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Training rounds played while the shared games service could not be reached, kept in a file of
// the user data folder for the player's own record. Nobody checked them, so they never reach a
// shared board: the device shows them as not ranked beside the boards.
class UnrankedRounds {
 public:
  static constexpr const char* FILE_NAME = "games-unranked.json";
  // The newest rounds kept; past that the oldest go, except each level's best.
  static constexpr std::size_t MAX_ROUNDS = 1000;

  struct Round {
    int level = 0;
    std::int64_t score = 0;
    std::int64_t at = 0;  // milliseconds since 1970, UTC
  };
  // The device's best round of a level since a moment, and how many rounds it played.
  struct Record {
    std::int64_t best = 0;
    int rounds = 0;
  };

  // An empty folder keeps the rounds in memory. A file that can't be read is left as it is
  // and logged; the rounds of this run are kept still.
  explicit UnrankedRounds(std::filesystem::path folder);

  void Add(Round round);
  std::optional<Record> Since(int level, std::int64_t since) const;
  const std::vector<Round>& All() const { return rounds_; }

 private:
  void Load();
  void Save() const;

  std::filesystem::path folder_;
  std::vector<Round> rounds_;
};
