#pragma once

#include <string>
#include <string_view>

#include "core/rules/common.h"

// The values that survive a restart, each with a typed read and write over the engine's shared
// preference store. Nothing is cached: every read goes to the store. A failed write never
// reaches the caller and leaves the previous value stored. Main thread only.
class PlayerPrefsManager {
 public:
  PlayerPrefsManager() = delete;

  // Stored inverted: 0 is music on, 1 (also the default) music off, so a fresh install is muted.
  static bool GetMusicStatus();
  static void SetMusicStatus(bool value);

  static std::string GetName();
  static void SetName(std::string_view value);

  static int PlayerScore();
  static void SetPlayerScore(int value);

  // The best round score made at the level (0 to 2) on this installation; 0 when none.
  static int BestScore(int level);
  static void SetBestScore(int level, int value);

  // Whether the first game was played or skipped on this installation; false when unknown.
  static bool FirstGameDone();
  static void SetFirstGameDone(bool value);

  // Whether the earned-achievement note was shown for that achievement on this installation.
  static bool AchievementShown(std::string_view achievementId);
  static void SetAchievementShown(std::string_view achievementId);

  // MATCH when nothing is stored; TRAIN when the read fails.
  static TYPE_OF_GAME GetLastSelect();
  static void SetLastSelect(TYPE_OF_GAME type);

  // The installation's identifier: a version-4 UUID, made and stored on the first read.
  static std::string PlayerId();

  static bool GetIsGPGSigned();
  static void SetIsGPGSigned(bool value);
  static bool GetUserWantToLogin();
  static void SetUserWantToLogin(bool value);
  static bool GetGPGExit();
  static void SetGPGExit(bool value);

  // A new random identifier, 32 lower-case hexadecimal digits as 8-4-4-4-12.
  static std::string NewUuid();

 private:
  static std::string GetPlayerId();
  static void SetPlayerId(std::string_view value);
};
