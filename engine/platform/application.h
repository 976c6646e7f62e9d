#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/event.h"

namespace engine {

// What the app knows about itself and its device: version, language, folders, quit request.
// Process-wide, main thread only; the app's main() fills it from its command line.
class Application {
 public:
  // The version text the app shows; empty until the app sets it.
  static const std::string& Version();
  static void SetVersion(std::string version);

  // The device language's English name ("English", "Italian", ...): the override when one is
  // set, else the OS locale of the environment, else "English".
  static std::string SystemLanguage();
  // Sets the override (the app's --lang) from a language name ("italian") or a locale or code
  // ("it", "it_IT.UTF-8"). An empty text clears it. Returns false, logs and keeps the previous
  // override when the text names no known language.
  static bool SetLanguageOverride(std::string_view language);

  // The English name for a POSIX locale such as "it_IT.UTF-8", "pt-BR" or "de"; "English" for
  // "C", "POSIX", an empty text or a language not in the table.
  static std::string LanguageFromLocale(std::string_view locale);
  // The locale that names message language: the first non-empty of LC_ALL, LC_MESSAGES, LANG.
  static std::string LocaleFromEnvironment();

  // Where the app keeps what it writes (preferences, stores); empty until the app sets it.
  static const std::filesystem::path& PersistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path folder);
  // Where the app keeps what it can fetch or make again; empty until the app sets it.
  static const std::filesystem::path& TemporaryCachePath();
  static void SetTemporaryCachePath(std::filesystem::path folder);
  // Where the data files shipped with the app are (language files, bundled configuration).
  static const std::filesystem::path& StreamingAssetsPath();
  static void SetStreamingAssetsPath(std::filesystem::path folder);

  // Asks the app to end after the current frame: the current Runtime's Run stops then.
  static void Quit();
  static bool QuitRequested();
  // Raised once, at the first Quit().
  static Event<>& Quitting();
  // Forgets a quit request (a new run in the same process, tests).
  static void ClearQuitRequest();
};

}  // namespace engine
