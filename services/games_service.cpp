/*
 * Gives the status values names for the log and implements the service used while there is no real
 * one. Sign-in, score and achievement requests answer their callback with a refusal before the
 * call returns, so callers take their failure path at once instead of waiting. Nothing is kept
 * between calls, and their order doesn't matter.
 */
#include "services/games_service.h"

#include <stdexcept>

#include "engine/log.h"

std::string_view ToString(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::Canceled:
      return "Canceled";
    case SignInStatus::InternalError:
      return "InternalError";
    case SignInStatus::NotSignedIn:
      return "NotSignedIn";
  }
  // Reached only by a value outside the enumerators, which a cast can produce; each named status
  // returns above.
  return "Unknown";
}

std::string_view ToString(ResponseStatus status) {
  switch (status) {
    case ResponseStatus::Success:
      return "Success";
    case ResponseStatus::SuccessWithStale:
      return "SuccessWithStale";
    case ResponseStatus::NotAuthorized:
      return "NotAuthorized";
    case ResponseStatus::Timeout:
      return "Timeout";
    case ResponseStatus::InternalError:
      return "InternalError";
  }
  return "Unknown";
}

void OfflineGamesService::SetDebugLogging(bool) {}

void OfflineGamesService::Activate() {
  engine::Log::Info("Games service offline: not signed in");
}

void OfflineGamesService::Authenticate(bool, std::function<void(SignInStatus)> done) {
  if (done) done(SignInStatus::NotSignedIn);
}

std::string OfflineGamesService::UserDisplayName() const {
  // There is no name to give, so a caller must be ready to catch; GPGManager::PlayerName does, and
  // returns its own default.
  throw std::runtime_error("Games service offline: not signed in");
}

void OfflineGamesService::LoadScores(const std::string& leaderboardId,
                                     std::function<void(const ScoreData*)> done) {
  engine::Log::Info("Games service offline: no scores for " + leaderboardId);
  // The data is a local variable, so the pointer is valid only while the callback runs; a callback
  // that needs the score later must copy it.
  ScoreData data{ResponseStatus::NotAuthorized, std::nullopt};
  if (done) done(&data);
}

void OfflineGamesService::ReportScore(std::int64_t value, const std::string& leaderboardId,
                                      std::function<void(bool)> done) {
  engine::Log::Info("Games service offline: score " + std::to_string(value) + " for " +
                    leaderboardId + " not stored");
  if (done) done(false);
}

void OfflineGamesService::UnlockAchievement(const std::string& achievementId,
                                            std::function<void(bool)> done) {
  engine::Log::Info("Games service offline: " + achievementId + " not unlocked");
  if (done) done(false);
}

void OfflineGamesService::ShowLeaderboardsUI() {
  engine::Log::Info("Games service offline: no leaderboards to show");
}

void OfflineGamesService::ShowAchievementsUI() {
  engine::Log::Info("Games service offline: no achievements to show");
}
