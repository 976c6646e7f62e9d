/*
 * Keeps process-wide facts about the running app behind static methods and turns locale text into
 * English language names. The values sit in one ApplicationState reached through State(); setters
 * replace a field and getters hand out what is stored. SystemLanguage() prefers the stored
 * override and otherwise reads the environment, and both sources are resolved by Lookup over one
 * table. Quit() records the request, passes it to the current Runtime if there is one, then raises
 * the event; until ClearQuitRequest() runs, further calls do nothing.
 */
#include "engine/platform/application.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/log.h"

namespace engine {

namespace {

struct LanguageName {
  std::string_view code;  // ISO 639-1 (and a few 639-2 spellings locales use)
  std::string_view name;
};

// Codes must be written in lower case, because Lookup lowers its key and the names but compares
// codes as they stand. The array size has to follow the rows: a row beyond it does not compile.
constexpr std::array<LanguageName, 45> LANGUAGES = {{
    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},   {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fa", "Persian"},   {"fi", "Finnish"},    {"fo", "Faroese"},
    {"fr", "French"},     {"ga", "Irish"},     {"he", "Hebrew"},     {"hi", "Hindi"},
    {"hr", "Croatian"},   {"hu", "Hungarian"}, {"id", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},    {"ja", "Japanese"},  {"ko", "Korean"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},    {"nb", "Norwegian"}, {"nl", "Dutch"},      {"nn", "Norwegian"},
    {"no", "Norwegian"},  {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sr", "Serbian"},
    {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
}};

constexpr std::string_view DEFAULT_LANGUAGE = "English";

std::string Lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII text have where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The table's name for a language code or an English name in any case; empty when unknown.
std::string_view Lookup(std::string_view codeOrName) {
  std::string key = Lower(codeOrName);
  for (const LanguageName& entry : LANGUAGES) {
    // The returned view points at a string literal of the table, so it stays valid after the key
    // and the caller's text are gone.
    if (key == entry.code || key == Lower(entry.name)) return entry.name;
  }
  return {};
}

// "it_IT.UTF-8@euro" -> "it".
std::string_view LanguagePart(std::string_view locale) {
  // Without a separator find_first_of gives npos and substr keeps the whole text, so "de" stays
  // "de". The result is a view into the caller's text.
  return locale.substr(0, locale.find_first_of("_-.@"));
}

struct ApplicationState {
  std::string version;
  std::string languageOverride;
  std::filesystem::path persistentDataPath;
  std::filesystem::path temporaryCachePath;
  std::filesystem::path streamingAssetsPath;
  bool quitRequested = false;
  Event<> quitting;
};

ApplicationState& State() {
  static ApplicationState state;
  return state;
}

}  // namespace

const std::string& Application::Version() {
  return State().version;
}

void Application::SetVersion(std::string version) {
  State().version = std::move(version);
}

std::string Application::SystemLanguage() {
  const std::string& override = State().languageOverride;
  if (!override.empty()) return override;
  return LanguageFromLocale(LocaleFromEnvironment());
}

bool Application::SetLanguageOverride(std::string_view language) {
  if (language.empty()) {
    State().languageOverride.clear();
    return true;
  }
  std::string_view name = Lookup(language);
  // The whole text is tried first, so "Italian" matches as a name. "it_IT.UTF-8" matches nothing
  // as a whole and is then cut to "it", which does.
  if (name.empty()) name = Lookup(LanguagePart(language));
  if (name.empty()) {
    Log::Warning("Application: unknown language \"" + std::string(language) + "\", ignored");
    return false;
  }
  State().languageOverride = std::string(name);
  return true;
}

std::string Application::LanguageFromLocale(std::string_view locale) {
  std::string_view name = Lookup(LanguagePart(locale));
  return std::string(name.empty() ? DEFAULT_LANGUAGE : name);
}

std::string Application::LocaleFromEnvironment() {
  // This is the POSIX order of precedence. A variable that is set but empty counts as unset:
  // LC_ALL="" with LANG="pt_BR" gives "pt_BR".
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

const std::filesystem::path& Application::PersistentDataPath() {
  return State().persistentDataPath;
}

void Application::SetPersistentDataPath(std::filesystem::path folder) {
  State().persistentDataPath = std::move(folder);
}

const std::filesystem::path& Application::TemporaryCachePath() {
  return State().temporaryCachePath;
}

void Application::SetTemporaryCachePath(std::filesystem::path folder) {
  State().temporaryCachePath = std::move(folder);
}

const std::filesystem::path& Application::StreamingAssetsPath() {
  return State().streamingAssetsPath;
}

void Application::SetStreamingAssetsPath(std::filesystem::path folder) {
  State().streamingAssetsPath = std::move(folder);
}

void Application::Quit() {
  ApplicationState& state = State();
  if (state.quitRequested) return;
  // Set before the event is raised, so a handler that calls Quit() again returns at the check
  // above instead of raising the event recursively.
  state.quitRequested = true;
  Log::Info("Application: quit requested");
  if (Runtime* runtime = Runtime::CurrentOrNull()) runtime->RequestQuit();
  state.quitting.Raise();
}

bool Application::QuitRequested() {
  return State().quitRequested;
}

Event<>& Application::Quitting() {
  return State().quitting;
}

void Application::ClearQuitRequest() {
  // Only the flag is reset: handlers stay subscribed, and the next Quit() raises the event again.
  State().quitRequested = false;
}

}  // namespace engine
