#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/daily_record.h"
#include "services/daily_service.h"

// The day's round without a shared games service: drawn on this device from the date and the
// configuration (the level's list, the day's count of games, the first day's date), never
// ranked and never posted. The record is a JSON file rewritten whole after each round; a file
// that can't be read is moved aside and a fresh record started.
class LocalDailyService final : public DailyService {
 public:
  struct Settings {
    std::size_t gamesPerDay = 30;
    daily::Day firstDay = 0;  // day #1
    std::string key;          // the words the local draw is seeded with
  };
  // `settings` gives the configuration's values when a round is dealt (the configuration may
  // change while the program runs), `levelGames` a level's whole list; an empty `file` keeps the
  // record for this run.
  LocalDailyService(std::filesystem::path file, std::function<Settings()> settings,
                    std::function<std::vector<std::vector<int>>(int level)> levelGames);

  static constexpr const char* FILE_NAME = "daily.json";

  // The local draw of the day and level, the same on every device with the same configuration.
  DailyDeal Draw(int level, daily::Day day) const;

  void Deal(int level, daily::Day today, std::function<void(DailyDeal)> done) override;
  void Finish(const DailyRoundResult& result,
              std::function<void(std::optional<DailyStanding>)> done) override;
  void Stats(daily::Day today, std::function<void(DailyStats)> done) override;
  void Board(int level, daily::Day today,
             std::function<void(std::optional<DailyStanding>)> done) override;

  // Keeps the day's attempt of a round (ranked elsewhere or not) in this device's record.
  void Keep(const DailyRoundResult& result);
  const DailyRecord& Record() const { return record_; }

 private:
  void Load();
  void Save() const;

  std::filesystem::path file_;
  std::function<Settings()> settings_;
  std::function<std::vector<std::vector<int>>(int)> levelGames_;
  DailyRecord record_;
};
