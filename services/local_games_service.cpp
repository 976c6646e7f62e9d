#include "services/local_games_service.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "engine/core/main_thread.h"
#include "engine/log.h"
#include "services/gpg_slds.h"

namespace {

bool Known(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

LocalGamesService::LocalGamesService(const std::filesystem::path& file) : store_(file) {}

const std::vector<std::string>& LocalGamesService::Leaderboards() {
  static const std::vector<std::string> ids{
      std::string(GPGSlds::leaderboard_baby_high_scores),
      std::string(GPGSlds::leaderboard_baby_total_matches),
      std::string(GPGSlds::leaderboard_baby_league_champions),
      std::string(GPGSlds::leaderboard_student_high_scores),
      std::string(GPGSlds::leaderboard_student_total_matches),
      std::string(GPGSlds::leaderboard_student_league_champions),
      std::string(GPGSlds::leaderboard_genius_high_scores),
      std::string(GPGSlds::leaderboard_genius_total_matches),
      std::string(GPGSlds::leaderboard_genius_league_champions)};
  return ids;
}

const std::vector<std::string>& LocalGamesService::Achievements() {
  static const std::vector<std::string> ids{std::string(GPGSlds::achievement_welcome),
                                            std::string(GPGSlds::achievement_baby_challenger),
                                            std::string(GPGSlds::achievement_babys_first_points),
                                            std::string(GPGSlds::achievement_baby_champion),
                                            std::string(GPGSlds::achievement_student_competitor),
                                            std::string(GPGSlds::achievement_students_first_score),
                                            std::string(GPGSlds::achievement_student_victory),
                                            std::string(GPGSlds::achievement_genius_contender),
                                            std::string(GPGSlds::achievement_genius_awakens),
                                            std::string(GPGSlds::achievement_genius_grandmaster)};
  return ids;
}

void LocalGamesService::Debug(const std::string& line) const {
  if (debug_) engine::Log::Info("Games service: " + line);
}

void LocalGamesService::Activate() {
  Debug("active, local store");
}

void LocalGamesService::Authenticate(bool interactive, std::function<void(SignInStatus)> done) {
  auto finish = [done](SignInStatus status) {
    engine::Post([done, status] {
      if (done) done(status);
    });
  };
  if (!interactive) {
    try {
      profile_ = store_.CurrentProfile();
    } catch (const std::exception& error) {
      engine::Log::Warning(error.what());
      profile_.reset();
    }
    finish(profile_ ? SignInStatus::Success : SignInStatus::NotSignedIn);
    return;
  }
  if (!screens_) {
    finish(SignInStatus::Canceled);
    return;
  }
  screens_->AskDisplayName([this, finish](std::optional<std::string> typed) {
    std::optional<std::string> name = typed ? CleanDisplayName(*typed) : std::nullopt;
    if (!name) {
      finish(SignInStatus::Canceled);
      return;
    }
    try {
      profile_ = store_.SignIn(*name);
      Debug("signed in as " + *name);
      finish(SignInStatus::Success);
    } catch (const std::exception& error) {
      engine::Log::Warning(error.what());
      finish(SignInStatus::InternalError);
    }
  });
}

std::string LocalGamesService::UserDisplayName() const {
  if (!profile_) throw std::runtime_error("Games service: nobody is signed in");
  return store_.ProfileName(*profile_);
}

void LocalGamesService::LoadScores(const std::string& leaderboardId,
                                   std::function<void(const ScoreData*)> done) {
  ScoreData data{ResponseStatus::Success, std::nullopt};
  if (!profile_) {
    data.status = ResponseStatus::NotAuthorized;
  } else if (!Known(Leaderboards(), leaderboardId)) {
    data.status = ResponseStatus::InternalError;
  } else {
    try {
      data.playerScore = store_.Score(*profile_, leaderboardId);
    } catch (const std::exception& error) {
      engine::Log::Warning(error.what());
      data.status = ResponseStatus::InternalError;
    }
  }
  Debug("loaded " + leaderboardId + ": " + std::string(ToString(data.status)));
  engine::Post([done, data] {
    if (done) done(&data);
  });
}

void LocalGamesService::ReportScore(std::int64_t value, const std::string& leaderboardId,
                                    std::function<void(bool)> done) {
  bool stored = false;
  if (profile_ && Known(Leaderboards(), leaderboardId)) {
    try {
      store_.SetScore(*profile_, leaderboardId, value);
      stored = true;
    } catch (const std::exception& error) {
      engine::Log::Warning(error.what());
    }
  }
  Debug("reported " + std::to_string(value) + " on " + leaderboardId);
  engine::Post([done, stored] {
    if (done) done(stored);
  });
}

void LocalGamesService::UnlockAchievement(const std::string& achievementId,
                                          std::function<void(bool)> done) {
  bool unlocked = false;
  if (profile_ && Known(Achievements(), achievementId)) {
    try {
      store_.Unlock(*profile_, achievementId, static_cast<std::int64_t>(std::time(nullptr)));
      unlocked = true;
    } catch (const std::exception& error) {
      engine::Log::Warning(error.what());
    }
  }
  engine::Post([done, unlocked] {
    if (done) done(unlocked);
  });
}

void LocalGamesService::ShowLeaderboardsUI() {
  if (!screens_) return;
  std::vector<BoardView> boards;
  const auto& ids = Leaderboards();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    BoardView board{static_cast<int>(i / 3), static_cast<int>(i % 3), ids[i], {}, {}};
    board.top = store_.Top(ids[i], 3);
    if (profile_) board.own = store_.Own(*profile_, ids[i]);
    boards.push_back(std::move(board));
  }
  screens_->ShowLeaderboards(profile_ ? store_.ProfileName(*profile_) : std::string(),
                             std::move(boards));
}

void LocalGamesService::ShowAchievementsUI() {
  if (!screens_) return;
  std::vector<AchievementState> list;
  for (const std::string& id : Achievements())
    list.push_back({id, profile_ ? store_.UnlockedAt(*profile_, id) : std::nullopt});
  screens_->ShowAchievements(profile_ ? store_.ProfileName(*profile_) : std::string(),
                             std::move(list));
}
