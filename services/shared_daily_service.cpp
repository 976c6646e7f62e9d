#include "services/shared_daily_service.h"

#include "services/gpg_manager.h"

SharedDailyService::SharedDailyService(std::shared_ptr<LocalDailyService> local)
    : local_(std::move(local)) {}

// `today` reaches only the device's draw; the service is sent SetDay() instead.
void SharedDailyService::Deal(int level, daily::Day today, std::function<void(DailyDeal)> done) {
  std::shared_ptr<LocalDailyService> local = local_;
  GPGManager::Instance().DealDaily(
      level, DailyService::SetDay(),
      [local, level, today, done](std::optional<GamesService::DailyAnswer> answer) {
        if (!answer) {
          local->Deal(level, today, done);
          return;
        }
        if (!answer->alreadyPlayed) {
          if (done) done(std::move(answer->deal));
          return;
        }
        // The ranked attempt is made: the day's games drawn here are practice.
        DailyDeal deal = local->Draw(level, today);
        // The practice mark makes Finish leave the board alone. The day number comes from the
        // service's answer, not from the device's draw.
        deal.practice = true;
        deal.dayNumber = answer->deal.dayNumber;
        if (done) done(std::move(deal));
      });
}

void SharedDailyService::Finish(const DailyRoundResult& result,
                                std::function<void(std::optional<DailyStanding>)> done) {
  // Kept before the test below, so practice and unranked rounds reach the device's record too.
  local_->Keep(result);
  if (!result.deal.ranked || result.deal.practice) {
    if (done) done(std::nullopt);
    return;
  }
  // The result went to the service with the round (the ranked round's outbox); the board read
  // after it, in the same order of requests, holds it.
  GPGManager::Instance().ReadDailyBoard(result.deal.level, DailyService::SetDay(), std::move(done));
}

void SharedDailyService::Stats(daily::Day today, std::function<void(DailyStats)> done) {
  std::shared_ptr<LocalDailyService> local = local_;
  GPGManager::Instance().ReadDailyStats(DailyService::SetDay(),
                                        [local, today, done](std::optional<DailyStats> stats) {
                                          if (stats) {
                                            if (done) done(*stats);
                                            return;
                                          }
                                          local->Stats(today, done);
                                        });
}

// The day passed in is ignored, and an empty answer goes to `done` as it is.
void SharedDailyService::Board(int level, daily::Day,
                               std::function<void(std::optional<DailyStanding>)> done) {
  GPGManager::Instance().ReadDailyBoard(level, DailyService::SetDay(), std::move(done));
}
