/*
 * Keeps small typed values under string keys in the shared preference store. Every setter writes
 * through GuardedWrite, which swallows the exception, so a caller is not told of a failed write.
 * Getters read directly and let a store exception through, except GetLastSelect, which has its own
 * fallback. On/off values are kept as the integers 1 and 0.
 */
#include "shell/player_prefs_manager.h"

#include <random>

#include "core/rules/logger.h"
#include "engine/platform/preferences.h"
#include "shell/exception_text.h"

namespace {

// These strings are the keys of data already on players' devices: changing one makes the value
// stored under the old key unreachable, and its getter returns the default.
constexpr std::string_view MUSIC_STATUS = "musicStatus";
constexpr std::string_view PLAYER_NAME = "playerName";
constexpr std::string_view PLAYER_SCORE = "playerScore";
constexpr std::string_view LAST_SELECT = "LastSelect";
constexpr std::string_view PLAYER_ID = "playerId";
constexpr std::string_view IS_GPG_SIGNED = "isGPGSigned";
constexpr std::string_view USER_WANT_TO_LOGIN = "userWantToLogin";
constexpr std::string_view IS_GPG_EXIT = "isGPGExit";
constexpr std::string_view FIRST_GAME_DONE = "firstGameDone";

engine::Preferences& Store() {
  return engine::Preferences::Shared();
}

// Runs the write; a failure is logged behind `failureText` (empty: not logged) and goes no
// further.
template <class Write>
void GuardedWrite(std::string_view failureText, Write write) {
  try {
    write();
  } catch (...) {
    // Called inside the handler because it takes no argument and needs the exception to be still
    // current.
    if (!failureText.empty()) Logger::Log(std::string(failureText) + DescribeCurrentException());
  }
}

// Only a stored 1 is true; a missing key reads as 0 and so as false.
bool ReadFlag(std::string_view key) {
  return Store().GetInt(key, 0) == 1;
}

}  // namespace

bool PlayerPrefsManager::GetMusicStatus() {
  // Has to mirror SetMusicStatus: true is written as 0, and 0 != 1 reads back as true.
  return Store().GetInt(MUSIC_STATUS, 1) != 1;
}

void PlayerPrefsManager::SetMusicStatus(bool value) {
  GuardedWrite("          exception on SetMusicStatus: ",
               [&] { Store().SetInt(MUSIC_STATUS, value ? 0 : 1); });
}

std::string PlayerPrefsManager::GetName() {
  return Store().GetString(PLAYER_NAME);
}

void PlayerPrefsManager::SetName(std::string_view value) {
  GuardedWrite("          exception on SetName: ", [&] { Store().SetString(PLAYER_NAME, value); });
}

int PlayerPrefsManager::PlayerScore() {
  return Store().GetInt(PLAYER_SCORE, 0);
}

void PlayerPrefsManager::SetPlayerScore(int value) {
  GuardedWrite("          exception on SetPlayerScore: ",
               [&] { Store().SetInt(PLAYER_SCORE, value); });
}

bool PlayerPrefsManager::FirstGameDone() {
  return ReadFlag(FIRST_GAME_DONE);
}

void PlayerPrefsManager::SetFirstGameDone(bool value) {
  GuardedWrite("          exception on SetFirstGameDone: ",
               [&] { Store().SetInt(FIRST_GAME_DONE, value ? 1 : 0); });
}

bool PlayerPrefsManager::AchievementShown(std::string_view achievementId) {
  // One key per achievement, the id behind a fixed prefix; SetAchievementShown must build the same
  // key.
  return ReadFlag("achievementShown." + std::string(achievementId));
}

void PlayerPrefsManager::SetAchievementShown(std::string_view achievementId) {
  GuardedWrite("          exception on SetAchievementShown: ",
               [&] { Store().SetInt("achievementShown." + std::string(achievementId), 1); });
}

int PlayerPrefsManager::BestScore(int level) {
  // The level becomes part of the key without a range check: level 2 reads "bestScore2".
  return Store().GetInt("bestScore" + std::to_string(level), 0);
}

// Overwrites whatever is stored without comparing, so the caller decides whether the value is a
// new best.
void PlayerPrefsManager::SetBestScore(int level, int value) {
  GuardedWrite("          exception on SetBestScore: ",
               [&] { Store().SetInt("bestScore" + std::to_string(level), value); });
}

TYPE_OF_GAME PlayerPrefsManager::GetLastSelect() {
  try {
    return static_cast<TYPE_OF_GAME>(Store().GetInt(LAST_SELECT, 0));
  } catch (...) {
    return TYPE_OF_GAME::TRAIN;
  }
}

void PlayerPrefsManager::SetLastSelect(TYPE_OF_GAME type) {
  // The empty text makes a failed write silent; the earlier selection stays.
  GuardedWrite({}, [&] { Store().SetInt(LAST_SELECT, static_cast<int>(type)); });
}

std::string PlayerPrefsManager::PlayerId() {
  return GetPlayerId();
}

// Creates the identifier lazily. If storing it fails, this call still returns the new one, but the
// next call finds nothing stored and makes another.
std::string PlayerPrefsManager::GetPlayerId() {
  std::string id = Store().GetString(PLAYER_ID);
  if (!id.empty()) return id;
  id = NewUuid();
  SetPlayerId(id);
  return id;
}

void PlayerPrefsManager::SetPlayerId(std::string_view value) {
  GuardedWrite("          exception on SetPlayerId: ",
               [&] { Store().SetString(PLAYER_ID, value); });
}

bool PlayerPrefsManager::GetIsGPGSigned() {
  return ReadFlag(IS_GPG_SIGNED);
}

void PlayerPrefsManager::SetIsGPGSigned(bool value) {
  GuardedWrite("          GPG exception on SetIsGPGSigned: ",
               [&] { Store().SetInt(IS_GPG_SIGNED, value ? 1 : 0); });
}

bool PlayerPrefsManager::GetUserWantToLogin() {
  return ReadFlag(USER_WANT_TO_LOGIN);
}

void PlayerPrefsManager::SetUserWantToLogin(bool value) {
  GuardedWrite("          GPG exception on SetUserWantToLogin: ",
               [&] { Store().SetInt(USER_WANT_TO_LOGIN, value ? 1 : 0); });
}

bool PlayerPrefsManager::GetGPGExit() {
  return ReadFlag(IS_GPG_EXIT);
}

void PlayerPrefsManager::SetGPGExit(bool value) {
  GuardedWrite({}, [&] { Store().SetInt(IS_GPG_EXIT, value ? 1 : 0); });
}

std::string PlayerPrefsManager::NewUuid() {
  // An identity, not a game draw: from the system's entropy, never from a seeded generator.
  std::random_device entropy;
  unsigned char bytes[16];
  // Each draw gives one byte, its low 8 bits, so 16 draws fill the identifier.
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(entropy() & 0xFF);
  // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Forces the top two bits to 10: 0xFF becomes 0xBF, so this byte's first digit is 8, 9, a or b.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits; 32 digits and 4
    // dashes fill the 36 reserved characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += HEX[bytes[i] >> 4];
    text += HEX[bytes[i] & 0x0F];
  }
  return text;
}
