/*
 * Stands between the game and the games service in use: it signs in, passes rounds and daily
 * requests on, posts scores and unlocks achievements. A successful sign-in unlocks the welcome
 * achievement. Posting is a chain of callbacks, each step starting from the answer before it:
 * PostTotalMatches loads the count and reports it one higher, then PostRanking reads the count
 * back and folds the score into an average. The service pointer may be null, so methods test it or
 * call IsLoggedIn, which covers that case. The default service, its maker and the achievement
 * event are shared by all managers.
 */
#include "services/gpg_manager.h"

#include <array>
#include <string_view>

#include "core/rules/logger.h"
#include "engine/log.h"
#include "services/gpg_slds.h"
#include "shell/localization_manager.h"
#include "shell/player_prefs_manager.h"

namespace {

using Ids = std::array<std::string_view, 3>;

// Here and in the next two arrays the position is the level, so the order of the entries matters:
// Pick(WINNER, 2) gives the genius one.
constexpr Ids FIRST_MATCH = {GPGSlds::achievement_baby_challenger,
                             GPGSlds::achievement_student_competitor,
                             GPGSlds::achievement_genius_contender};
constexpr Ids FIRST_SCORE = {GPGSlds::achievement_babys_first_points,
                             GPGSlds::achievement_students_first_score,
                             GPGSlds::achievement_genius_awakens};
constexpr Ids WINNER = {GPGSlds::achievement_baby_champion, GPGSlds::achievement_student_victory,
                        GPGSlds::achievement_genius_grandmaster};

// The level's identifier; empty outside levels 0 to 2.
std::string Pick(const Ids& ids, int level) {
  if (level < 0 || level > 2) return {};
  return std::string(ids[static_cast<std::size_t>(level)]);
}

// A posting chain holds its service weakly: the service keeps the chain's next step among its
// pending calls, and a strong hold there would keep both alive for ever.
std::weak_ptr<GamesService> Weak(const std::shared_ptr<GamesService>& service) {
  return service;
}

bool Loaded(const ScoreData* data) {
  // Stale data counts as a failure, because the posting steps work out new values from what was
  // loaded and an outdated number could overwrite a newer one.
  return data != nullptr && data->status == ResponseStatus::Success;
}

std::string StatusName(const ScoreData* data) {
  return data == nullptr ? std::string() : std::string(ToString(data->status));
}

std::shared_ptr<GamesService>& DefaultService() {
  // A static inside a function is made at its first use, so a default can be set during start-up
  // without depending on the order in which globals are made.
  static std::shared_ptr<GamesService> service;
  return service;
}

std::function<std::shared_ptr<GamesService>()>& DefaultServiceMaker() {
  static std::function<std::shared_ptr<GamesService>()> maker;
  return maker;
}

std::shared_ptr<GamesService> FirstService() {
  // The maker goes first and may answer null, which falls through to the shared default and then
  // to a new offline service; the result is therefore not null.
  if (DefaultServiceMaker())
    if (std::shared_ptr<GamesService> made = DefaultServiceMaker()()) return made;
  if (DefaultService()) return DefaultService();
  return std::make_shared<OfflineGamesService>();
}

}  // namespace

void GPGManager::SetDefaultService(std::shared_ptr<GamesService> service) {
  // Only managers constructed afterwards pick this up; SetService changes an existing one.
  DefaultService() = std::move(service);
}

void GPGManager::SetDefaultServiceMaker(std::function<std::shared_ptr<GamesService>()> maker) {
  DefaultServiceMaker() = std::move(maker);
}

void GPGManager::DealRankedRound(int level, std::function<void(std::optional<RankedDeal>)> done) {
  // Without a service the answer is none at once, the same as from a service without ranked
  // rounds, so the caller needs one path for both. The daily requests below do likewise.
  if (!service_) {
    if (done) done(std::nullopt);
    return;
  }
  service_->DealRound(level, std::move(done));
}

void GPGManager::DealDaily(int level, std::optional<daily::Day> today,
                           std::function<void(std::optional<GamesService::DailyAnswer>)> done) {
  if (!service_) {
    if (done) done(std::nullopt);
    return;
  }
  service_->DealDaily(level, today, std::move(done));
}

void GPGManager::ReadDailyBoard(int level, std::optional<daily::Day> today,
                                std::function<void(std::optional<DailyStanding>)> done) {
  if (!service_) {
    if (done) done(std::nullopt);
    return;
  }
  service_->ReadDailyBoard(level, today, std::move(done));
}

void GPGManager::ReadDailyStats(std::optional<daily::Day> today,
                                std::function<void(std::optional<DailyStats>)> done) {
  if (!service_) {
    if (done) done(std::nullopt);
    return;
  }
  service_->ReadDailyStats(today, std::move(done));
}

void GPGManager::PostRoundResult(const RankedResult& result) {
  if (service_) service_->PostRoundResult(result);
}

void GPGManager::KeepUnrankedRound(int level, std::int64_t score) {
  if (service_) service_->KeepUnrankedRound(level, score);
}

bool GPGManager::PostMatchResult(const MatchResult& result, std::function<void(MatchAnswer)> done) {
  // On false the callback is dropped and never runs, so the caller must go on by itself; on true
  // the answer is left to the service.
  if (!service_ || !IsLoggedIn()) return false;
  service_->PostMatchResult(result, std::move(done));
  return true;
}

void GPGManager::RequestSeatTicket(std::function<void(std::string)> done) {
  // Signed out, the caller gets an empty ticket at once, just as from a service that binds no
  // seats.
  if (service_ && IsLoggedIn())
    service_->RequestSeatTicket(std::move(done));
  else if (done)
    done({});
}

GPGManager::GPGManager() : service_(FirstService()) {}

void GPGManager::Start() {
  AutoLogin();
}

void GPGManager::SetService(std::shared_ptr<GamesService> service) {
  service_ = std::move(service);
}

bool GPGManager::IsLoggedIn() {
  return service_ && service_->IsAuthenticated();
}

std::string GPGManager::PlayerName() {
  try {
    // The service may throw when nobody is signed in, as the offline one does; the default name
    // below is then used.
    if (service_) return service_->UserDisplayName();
  } catch (...) {
  }
  return "Player";
}

void GPGManager::AutoLogin() {
  if (IsLoggedIn()) {
    Logger::Log("GPGManager Already authenticated");
    return;
  }
  Logger::Log("GPGManager.Login");
  if (!service_) return;
  service_->SetDebugLogging(true);
  service_->Activate();
  // False asks for a sign-in without interaction, where ManualLogin passes true. The callback uses
  // this manager, so the manager has to live until the answer comes.
  service_->Authenticate(false, [this](SignInStatus status) { ProcessAuthentication(status); });
}

void GPGManager::ManualLogin() {
  Logger::Log("GPGManager.ManualLogin");
  if (!service_) return;
  service_->SetDebugLogging(true);
  service_->Activate();
  service_->Authenticate(true, [this](SignInStatus status) { ProcessAuthentication(status); });
}

void GPGManager::ProcessAuthentication(SignInStatus status) {
  // Both the reported success and the service's own state must agree, since the unlock that
  // follows checks IsLoggedIn again and would do nothing without it.
  if (status == SignInStatus::Success && IsLoggedIn()) {
    Logger::Log("GPGManager Signed in!");
    UnlockWelcome();
    return;
  }
  Logger::Log(std::string("GPGManager Sign-in failed isLogged:") +
              (IsLoggedIn() ? "True" : "False") + " status:" + std::string(ToString(status)));
}

void GPGManager::ShowLeaderboards() {
  Logger::Log("GPGManager.ShowLeaderboards");
  try {
    if (service_) service_->ShowLeaderboardsUI();
  } catch (...) {
  }
}

void GPGManager::ShowAchievements() {
  Logger::Log("GPGManager.ShowAchievements");
  try {
    if (service_) service_->ShowAchievementsUI();
  } catch (...) {
  }
}

void GPGManager::ShowRename(std::function<void(const std::string& name)> renamed) {
  Logger::Log("GPGManager.ShowRename");
  // Signed out, no screen opens and the callback isn't called, so a caller can't count on hearing
  // back.
  if (service_ && IsLoggedIn()) service_->ShowRenameUI(std::move(renamed));
}

void GPGManager::ShowDeviceCode() {
  Logger::Log("GPGManager.ShowDeviceCode");
  if (service_ && IsLoggedIn()) service_->ShowDeviceCodeUI();
}

std::string GPGManager::GetLeaderboardIdHS(int level) {
  return std::string(GameRegistration::Board(BoardKind::HIGH_SCORE, level));
}
std::string GPGManager::GetLeaderboardIdTM(int level) {
  return std::string(GameRegistration::Board(BoardKind::TOTAL_MATCHES, level));
}
std::string GPGManager::GetLeaderboardIdRK(int level) {
  return std::string(GameRegistration::Board(BoardKind::RANKING, level));
}

void GPGManager::PostHighScore(std::int64_t score, int level) {
  if (!IsLoggedIn()) {
    Logger::Log("GPGManager Not logged in. Cannot post high score.");
    return;
  }
  // Done before the board is loaded, so the achievement depends neither on the load succeeding nor
  // on the score being a new best.
  UnlockFirstScore(level);
  Logger::Log("GPGManager.PostHighScore post score: " + std::to_string(score) + " for level " +
              std::to_string(level));
  std::string id = GetLeaderboardIdHS(level);
  Logger::Log("GPGManager.PostHighScore leaderboardId: " + id);
  // This copy keeps the service alive through the call, even if a callback run inside it replaces
  // service_.
  std::shared_ptr<GamesService> service = service_;
  service->LoadScores(id, [weak = Weak(service), score, id](const ScoreData* data) {
    Logger::Log("GPGManager.PostHighScore OnScoreLoaded.");
    if (!Loaded(data)) {
      Logger::Log("GPGManager.PostHighScore Failed to load scores. Status: " + StatusName(data));
      return;
    }
    // No entry counts as 0, so a player's first score is posted only when it is above 0.
    std::int64_t current = data->playerScore.value_or(0);
    Logger::Log("GPGManager.PostHighScore Current score: " + std::to_string(current));
    // Keeps a lower or equal score from being reported over the best: with 120 on the board, 120
    // posts nothing and 121 is posted.
    if (current >= score) {
      Logger::Log(
          "GPGManager.PostHighScore New score is not higher than the current score. No update "
          "made.");
      return;
    }
    Logger::Log("GPGManager.PostHighScore score: " + std::to_string(score) + " on " + id);
    // If the service was replaced and released in the meantime, the chain ends here without
    // posting.
    std::shared_ptr<GamesService> service = weak.lock();
    if (!service) return;
    service->ReportScore(score, id, [](bool stored) {
      Logger::Log(stored ? "GPGManager.PostHighScore New high score posted successfully!"
                         : "GPGManager.PostHighScore Failed to post new high score.");
    });
  });
}

void GPGManager::PostTotalMatches(std::int64_t score, int level) {
  Logger::Log("GPGManager.PostTotalMatches");
  if (!IsLoggedIn()) {
    Logger::Log("GPGManager Not logged in. Cannot increment total matches.");
    return;
  }
  if (!service_) {
    Logger::Log("GPGManager.PostTotalMatches No games service. Cannot increment total matches.");
    return;
  }
  std::string id = GetLeaderboardIdTM(level);
  Logger::Log("GPGManager.PostTotalMatches leaderboardId: " + id);
  std::shared_ptr<GamesService> service = service_;
  service->LoadScores(id, [this, weak = Weak(service), score, level, id](const ScoreData* data) {
    Logger::Log("GPGManager.PostTotalMatches Total Matches Loaded.");
    if (!Loaded(data)) {
      Logger::Log("GPGManager.PostTotalMatches Failed to load matches.");
      return;
    }
    std::int64_t total = data->playerScore.value_or(0);
    Logger::Log("GPGManager.PostTotalMatches total matches: " + std::to_string(total));
    Logger::Log("GPGManager.PostTotalMatches new total matches: " + std::to_string(total + 1) +
                " on " + id);
    std::shared_ptr<GamesService> service = weak.lock();
    if (!service) return;
    // With 4 on the board this reports 5; a player without an entry gets 1. The ranking waits
    // until this is stored, because PostRanking reads the total back and divides by it: with the
    // old count the new match would weigh too much.
    service->ReportScore(total + 1, id, [this, score, level](bool stored) {
      if (!stored) {
        Logger::Log("GPGManagerPostTotalMatches Failed to post totale matches.");
        return;
      }
      Logger::Log("GPGManager.PostTotalMatches total matches posted successfully!");
      PostRanking(score, level);
    });
  });
}

void GPGManager::PostRanking(std::int64_t score, int level) {
  if (!IsLoggedIn()) {
    Logger::Log("GPGManager Not logged in. Cannot post ranking.");
    return;
  }
  std::shared_ptr<GamesService> service = service_;
  service->LoadScores(GetLeaderboardIdTM(level), [this, score, level](const ScoreData* data) {
    std::int64_t total = 1;
    Logger::Log("GPGManager.PostRanking total matches loaded");
    std::string rankingId = GetLeaderboardIdRK(level);
    if (!Loaded(data)) {
      Logger::Log("GPGManager.PostRanking Failed to load matches.");
      return;
    }
    total = data->playerScore.value_or(0);
    // The total is the divisor in ReportRanking, so it must not be 0.
    if (total == 0) total = 1;
    Logger::Log("GPGManager.PostRanking total matches value: " + std::to_string(total));
    ReportRanking(score, total, rankingId);
  });
}

// Keeps the ranking board at an average score per match. Only the old average and the number of
// matches are needed, so single scores don't have to be stored.
void GPGManager::ReportRanking(std::int64_t score, std::int64_t total,
                               const std::string& rankingId) {
  std::shared_ptr<GamesService> service = service_;
  if (!service) return;
  service->LoadScores(
      rankingId, [weak = Weak(service), score, total, rankingId](const ScoreData* data) {
        Logger::Log("GPGManager.PostRanking OnRankingLoaded.");
        if (!Loaded(data)) {
          Logger::Log("GPGManager.PostRanking Failed to load ranking. Status: " + StatusName(data));
          return;
        }
        std::int64_t current = data->playerScore.value_or(0);
        // A missing or zero ranking is taken as 1; for a first match this changes nothing, since
        // it is multiplied by total - 1, which is 0.
        if (current == 0) current = 1;
        Logger::Log("GPGManager.PostRanking Current ranking: " + std::to_string(current));
        // The old average stands for the earlier total - 1 matches. With score 100, average 70 and
        // a total of 3 this gives (100 + 70 * 2) / 3 = 80. Integer division drops the fraction, so
        // a score of 101 gives 80 as well. With a total of 1 the result is the score itself.
        std::int64_t newRanking = (score + current * (total - 1)) / total;
        Logger::Log("GPGManager.PostRanking new ranking: " + std::to_string(newRanking) + " on " +
                    rankingId);
        std::shared_ptr<GamesService> service = weak.lock();
        if (!service) return;
        // Unlike a high score, the ranking is reported even when it is lower than before, since an
        // average can fall.
        service->ReportScore(newRanking, rankingId, [](bool stored) {
          engine::Log::Info(stored ? "GPGManager.PostRanking ranking posted successfully!"
                                   : "GPGManager.PostRanking Failed to post ranking.");
        });
      });
}

engine::Event<const std::string&>& GPGManager::AchievementEarned() {
  // One event serves the whole program, so a listener needs no particular manager and stays
  // subscribed when a manager goes.
  static engine::Event<const std::string&> earned;
  return earned;
}

void GPGManager::UnlockWelcome() {
  if (!IsLoggedIn()) {
    Logger::Log("GPGManager Not logged in.");
    return;
  }
  UnlockAchievement(std::string(GPGSlds::achievement_welcome));
}

void GPGManager::UnlockFirstMatch(int level) {
  if (!IsLoggedIn()) {
    Logger::Log("GPGManager Not logged in.");
    return;
  }
  // The range check keeps the empty identifier that Pick gives for other levels from reaching the
  // service.
  if (level >= 0 && level <= 2) UnlockAchievement(Pick(FIRST_MATCH, level));
}

void GPGManager::UnlockFirstScore(int level) {
  if (!IsLoggedIn()) {
    Logger::Log("GPGManager Not logged in.");
    return;
  }
  if (level >= 0 && level <= 2) UnlockAchievement(Pick(FIRST_SCORE, level));
}

void GPGManager::UnlockWinner(int level) {
  if (!IsLoggedIn()) {
    Logger::Log("GPGManager Not logged in.");
    return;
  }
  if (level >= 0 && level <= 2) UnlockAchievement(Pick(WINNER, level));
}

void GPGManager::UnlockAchievement(const std::string& achievementId) {
  try {
    if (!IsLoggedIn()) {
      Logger::Log("GPGManager.UnlockAchievement Not logged in. Cannot unlock achievement.");
      return;
    }
    engine::Log::Info("GPGManager.UnlockAchievement : " + achievementId);
    if (!service_) return;
    // The callback holds its own copy of the identifier and not the manager, as the answer may
    // come in a later frame, when the argument is gone.
    service_->UnlockAchievement(achievementId, [achievementId](bool unlocked) {
      engine::Log::Info(unlocked ? "GPGManager.UnlockAchievement Achievement unlocked successfully!"
                                 : "GPGManager.UnlockAchievement Failed to unlock achievement.");
      // PostHighScore asks for the same achievement again with later scores, so a true answer can
      // repeat; the stored flag keeps the note to the first time.
      if (!unlocked || PlayerPrefsManager::AchievementShown(achievementId)) return;
      // Set before the event is raised, so a listener that leads back here for the same
      // achievement finds it already shown.
      PlayerPrefsManager::SetAchievementShown(achievementId);
      for (const AchievementInfo& achievement : GameRegistration::ACHIEVEMENTS) {
        if (achievement.id != achievementId) continue;
        Logger::Log("GPGManager: achievement earned " + std::string(achievement.title));
        // The note shows the title in the player's language; the log keeps the English one.
        AchievementEarned().Raise(
            LocalizationManager::TextOr(std::string(achievement.id), achievement.title));
      }
    });
  } catch (const std::exception& error) {
    // Unlocking happens in the middle of signing in and posting scores; catching here lets those
    // carry on when the service throws.
    Logger::LogError(std::string("GPGManager.UnlockAchievement ") + error.what());
  } catch (...) {
    Logger::LogError("GPGManager.UnlockAchievement unknown error");
  }
}
