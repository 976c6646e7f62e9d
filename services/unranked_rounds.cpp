/*
 * Keeps a capped list of rounds in memory and mirrors it to a JSON file in the given folder, or
 * nowhere if the folder is empty. The constructor reads the file, each accepted round rewrites it
 * whole, and queries use memory alone. File errors are logged and not passed on, so the list goes
 * on working without its file.
 */
#include "services/unranked_rounds.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/file.h"
#include "engine/log.h"

using nlohmann::json;

UnrankedRounds::UnrankedRounds(std::filesystem::path folder) : folder_(std::move(folder)) {
  Load();
}

void UnrankedRounds::Load() {
  if (folder_.empty()) return;
  const std::filesystem::path file = folder_ / FILE_NAME;
  try {
    if (!std::filesystem::exists(file)) return;
    // Parsing without exceptions gives a discarded value for broken text, which fails the object
    // test below.
    const json kept = json::parse(engine::ReadFile(file), nullptr, false);
    if (!kept.is_object() || !kept.contains("rounds") || !kept["rounds"].is_array()) {
      engine::Log::Warning("Games service: " + file.string() + " is not a list of rounds");
      return;
    }
    for (const json& round : kept["rounds"]) {
      if (!round.is_object()) continue;
      // A missing key reads as null, fails the integer test and skips that round alone.
      const json level = round.value("level", json()), score = round.value("score", json()),
                 at = round.value("at", json());
      if (!level.is_number_integer() || !score.is_number_integer() || !at.is_number_integer())
        continue;
      const int l = level.get<int>();
      if (l < 0 || l > 2 || score.get<std::int64_t>() < 0) continue;
      rounds_.push_back(Round{l, score.get<std::int64_t>(), at.get<std::int64_t>()});
    }
  } catch (const std::exception& error) {
    engine::Log::Warning("Games service: " + file.string() + " can't be read: " + error.what());
  }
}

void UnrankedRounds::Save() const {
  if (folder_.empty()) return;
  try {
    json rounds = json::array();
    for (const Round& round : rounds_)
      rounds.push_back({{"level", round.level}, {"score", round.score}, {"at", round.at}});
    std::filesystem::create_directories(folder_);
    engine::WriteFileAtomically(folder_ / FILE_NAME, json{{"rounds", rounds}}.dump());
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Games service: the unranked rounds can't be kept: ") +
                         error.what());
  }
}

void UnrankedRounds::Add(Round round) {
  if (round.level < 0 || round.level > 2) return;
  rounds_.push_back(round);
  if (rounds_.size() > MAX_ROUNDS) {
    // The oldest round that is not its level's best (the first of the best, when tied).
    std::array<std::size_t, 3> best{};
    // Starting at -1 lets a score of 0 count as a level's best.
    std::array<std::int64_t, 3> top{-1, -1, -1};
    for (std::size_t i = 0; i < rounds_.size(); ++i) {
      const auto level = static_cast<std::size_t>(rounds_[i].level);
      if (rounds_[i].score > top[level]) {
        top[level] = rounds_[i].score;
        best[level] = i;
      }
    }
    // Say the cap is 3 and the list holds level 1: 20, then level 0: 50, 80, 60. The 20 is its
    // level's best and stays, so the 50 goes.
    for (std::size_t i = 0; i < rounds_.size(); ++i)
      if (best[static_cast<std::size_t>(rounds_[i].level)] != i) {
        rounds_.erase(rounds_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
  Save();
}

// A round exactly at `since` counts. With `since` 100, rounds at 90, 100 and 120 scoring 70, 40
// and 55 give best 55 from two rounds; with no match the result is empty.
std::optional<UnrankedRounds::Record> UnrankedRounds::Since(int level, std::int64_t since) const {
  std::optional<Record> record;
  for (const Round& round : rounds_) {
    if (round.level != level || round.at < since) continue;
    if (!record) record.emplace();
    record->best = std::max(record->best, round.score);
    ++record->rounds;
  }
  return record;
}
