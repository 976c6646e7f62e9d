/*
 * Deals the day's round from the configured list and keeps the attempts in one record, held in
 * memory and mirrored to the file. The constructor loads that record first; Deal then asks it
 * whether the day was already played, and Finish hands the result to Keep, which saves it.
 * Completions run inside the call itself, before it returns.
 */
#include "services/local_daily_service.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log.h"

LocalDailyService::LocalDailyService(
    std::filesystem::path file, std::function<Settings()> settings,
    std::function<std::vector<std::vector<int>>(int level)> levelGames)
    : file_(std::move(file)), settings_(std::move(settings)), levelGames_(std::move(levelGames)) {
  Load();
}

DailyDeal LocalDailyService::Draw(int level, daily::Day day) const {
  Settings settings = settings_ ? settings_() : Settings{};
  DailyDeal deal;
  deal.day = day;
  deal.dayNumber = daily::DayNumber(day, settings.firstDay);
  deal.level = level;
  std::vector<std::vector<int>> list;
  if (levelGames_) list = levelGames_(level);
  // The draw gives positions in the list, so devices agree on the games only if their lists have
  // the same order too.
  for (std::size_t at :
       daily::Draw(list.size(), settings.gamesPerDay, daily::Seed(day, level, settings.key))) {
    deal.games.push_back(list[at]);
  }
  return deal;
}

void LocalDailyService::Deal(int level, daily::Day today, std::function<void(DailyDeal)> done) {
  DailyDeal deal = Draw(level, today);
  deal.practice = record_.Played(today, level);
  if (done) done(std::move(deal));
}

void LocalDailyService::Keep(const DailyRoundResult& result) {
  // The flag Deal set comes back with the result, so replaying a day already played leaves its
  // first attempt untouched.
  if (result.deal.practice) return;
  DailyRecord::Round round{result.deal.day, result.deal.level, result.score, {}};
  for (const DailyGame& game : result.solved) round.tenths.push_back(game.tenths);
  if (record_.Add(std::move(round))) Save();
}

void LocalDailyService::Finish(const DailyRoundResult& result,
                               std::function<void(std::optional<DailyStanding>)> done) {
  Keep(result);
  if (done) done(std::nullopt);
}

void LocalDailyService::Stats(daily::Day today, std::function<void(DailyStats)> done) {
  if (done) done(record_.Stats(today));
}

void LocalDailyService::Board(int, daily::Day,
                              std::function<void(std::optional<DailyStanding>)> done) {
  if (done) done(std::nullopt);
}

void LocalDailyService::Load() {
  if (file_.empty()) return;
  std::error_code error;
  // With the error code the check can't throw; a missing file just leaves the record empty.
  if (!std::filesystem::exists(file_, error)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  try {
    record_ = DailyRecord::FromJson(text.str());
  } catch (const std::exception& fault) {
    // Save renames over file_, so the unreadable text is set aside first: daily.json becomes
    // daily.json.bad.
    std::filesystem::path aside = file_;
    aside += ".bad";
    std::filesystem::rename(file_, aside, error);
    engine::Log::Warning("Daily record " + file_.string() + " can't be read (" + fault.what() +
                         "): moved aside, a new record begins");
  }
}

void LocalDailyService::Save() const {
  if (file_.empty()) return;
  // Written beside and renamed over the old file: a crash mid-write loses no record.
  std::filesystem::path next = file_;
  next += ".new";
  {
    // The inner block closes the stream before the rename, which Windows can refuse for an open
    // file.
    std::ofstream out(next, std::ios::binary | std::ios::trunc);
    out << record_.ToJson();
    // Returning here skips the rename, so the old file stays; the round is still in memory and
    // goes out with the next save.
    if (!out.flush()) {
      engine::Log::Warning("Daily record " + file_.string() + " can't be written");
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(next, file_, error);
  if (error)
    engine::Log::Warning("Daily record " + file_.string() +
                         " can't be written: " + error.message());
}
