#pragma once

#include <memory>

#include "services/daily_service.h"
#include "services/local_daily_service.h"

// The day's rounds from the games service that all players share, through GPGManager's service:
// it deals the day's games (the same for everyone, one ranked attempt a player, day and level),
// ranks the results on the day's board and keeps the record of a signed-in player. Whenever it
// can't be asked (no such service, not signed in, no server) the device's own draw and record
// stand in, and the round is "not ranked". The device's record keeps every day's attempt too,
// so its streak holds offline.
class SharedDailyService final : public DailyService {
 public:
  explicit SharedDailyService(std::shared_ptr<LocalDailyService> local);

  void Deal(int level, daily::Day today, std::function<void(DailyDeal)> done) override;
  void Finish(const DailyRoundResult& result,
              std::function<void(std::optional<DailyStanding>)> done) override;
  void Stats(daily::Day today, std::function<void(DailyStats)> done) override;
  void Board(int level, daily::Day today,
             std::function<void(std::optional<DailyStanding>)> done) override;

 private:
  std::shared_ptr<LocalDailyService> local_;
};
