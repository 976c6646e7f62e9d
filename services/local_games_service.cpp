/*
 * Answers the games service's calls from a store on this device, on behalf of the player in
 * profile_. Authenticate sets that profile, and without one scores are neither loaded nor stored
 * and no achievement is unlocked. The store is read or written within the call, but the outcome is
 * posted, so completions come later on the main thread.
 */
#include "services/local_games_service.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "core/rules/display_name.h"
#include "engine/core/main_thread.h"
#include "engine/log.h"
#include "services/gpg_slds.h"

LocalGamesService::LocalGamesService(const std::filesystem::path& file) : store_(file) {}

void LocalGamesService::Debug(const std::string& line) const {
  if (debug_) engine::Log::Info("Games service: " + line);
}

void LocalGamesService::Activate() {
  Debug("active, local store");
}

void LocalGamesService::Authenticate(bool interactive, std::function<void(SignInStatus)> done) {
  // Holds its own copy of done, because the name dialog may answer long after Authenticate has
  // returned.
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
      // A store that can't be read counts as nobody signed in, so the silent sign-in reports
      // NotSignedIn and not an error.
      profile_.reset();
    }
    finish(profile_ ? SignInStatus::Success : SignInStatus::NotSignedIn);
    return;
  }
  if (!screens_) {
    finish(SignInStatus::Canceled);
    return;
  }
  // The callback keeps a plain this, so the service has to outlive the open dialog.
  screens_->AskDisplayName([this, finish](std::optional<std::string> typed) {
    // A closed dialog and a name that CleanDisplayName rejects both end as Canceled, and a player
    // signed in before stays signed in.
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
  // Throws instead of returning an empty name, so a caller must check for a sign-in first or
  // catch.
  if (!profile_) throw std::runtime_error("Games service: nobody is signed in");
  return store_.ProfileName(*profile_);
}

void LocalGamesService::LoadScores(const std::string& leaderboardId,
                                   std::function<void(const ScoreData*)> done) {
  ScoreData data{ResponseStatus::Success, std::nullopt};
  if (!profile_) {
    // The sign-in is checked before the board, so an unknown board without a player gives
    // NotAuthorized, not InternalError.
    data.status = ResponseStatus::NotAuthorized;
  } else if (!GameRegistration::IsBoard(leaderboardId)) {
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
  // The data is copied into the posted call and done gets a pointer to that copy, valid only until
  // done returns.
  engine::Post([done, data] {
    if (done) done(&data);
  });
}

void LocalGamesService::ReportScore(std::int64_t value, const std::string& leaderboardId,
                                    std::function<void(bool)> done) {
  bool stored = false;
  if (profile_ && GameRegistration::IsBoard(leaderboardId)) {
    try {
      store_.SetScore(*profile_, leaderboardId, value);
      stored = true;
    } catch (const std::exception& error) {
      engine::Log::Warning(error.what());
    }
  }
  Debug("reported " + std::to_string(value) + " on " + leaderboardId);
  // False covers a missing player, an unknown board and a store error alike; only the last is
  // logged as a warning.
  engine::Post([done, stored] {
    if (done) done(stored);
  });
}

void LocalGamesService::UnlockAchievement(const std::string& achievementId,
                                          std::function<void(bool)> done) {
  bool unlocked = false;
  if (profile_ && GameRegistration::IsAchievement(achievementId)) {
    try {
      store_.Unlock(*profile_, achievementId, static_cast<std::int64_t>(std::time(nullptr)));
      // True means the store took the call without an error, not that the achievement is newly
      // unlocked.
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
  for (const LeaderboardInfo& entry : GameRegistration::BOARDS) {
    const std::string id(entry.id);
    // The kind travels as its position in BoardKind, so the student ranking goes out as level 1,
    // kind 2; reordering the enum changes what the screens receive.
    BoardView board{entry.level, static_cast<int>(entry.kind), id, {}, {}};
    board.top = store_.Top(id, 3);
    // The top three are shown to anyone, while the player's own entry needs a profile.
    if (profile_) board.own = store_.Own(*profile_, id);
    boards.push_back(std::move(board));
  }
  screens_->ShowLeaderboards(profile_ ? store_.ProfileName(*profile_) : std::string(),
                             std::move(boards));
}

void LocalGamesService::ShowAchievementsUI() {
  if (!screens_) return;
  std::vector<AchievementState> list;
  for (const AchievementInfo& entry : GameRegistration::ACHIEVEMENTS) {
    const std::string id(entry.id);
    // Signed out, every achievement is still listed, just without an unlock time.
    list.push_back({id, profile_ ? store_.UnlockedAt(*profile_, id) : std::nullopt});
  }
  screens_->ShowAchievements(profile_ ? store_.ProfileName(*profile_) : std::string(),
                             std::move(list));
}
