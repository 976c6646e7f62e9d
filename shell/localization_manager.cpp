/*
 * Finds, loads and searches the text map of one language. The first lookup loads the device
 * language's file if no load was tried before; later lookups use the map in memory. Static helpers
 * give callers a text with a fallback and fill in its marks. Errors from reading or parsing leave
 * as LocalizationError, while a file that isn't there only logs a warning and leaves an empty map.
 */
#include "shell/localization_manager.h"

#include <algorithm>
#include <cctype>

#include "content/json_input.h"
#include "content/language_file.h"
#include "core/rules/logger.h"
#include "engine/file.h"
#include "engine/platform/application.h"

namespace {

// Built on first use, so it can be set before any manager exists.
std::filesystem::path& ConfiguredFolder() {
  static std::filesystem::path folder;
  return folder;
}

// The name comes from outside (the device, --lang): only a plain word may become a file name.
bool IsLettersOnly(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

}  // namespace

void LocalizationManager::SetDataFolder(std::filesystem::path folder) {
  ConfiguredFolder() = std::move(folder);
}

std::filesystem::path LocalizationManager::DataFolder() {
  if (!ConfiguredFolder().empty()) return ConfiguredFolder();
  return engine::Application::StreamingAssetsPath();
}

std::string LocalizationManager::DeviceLanguageFileName() {
  std::string name = engine::Application::SystemLanguage();
  // Turns "Italian" into "ITALIAN". The unsigned char parameter matters: toupper is undefined for
  // negative char values.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name;
}

void LocalizationManager::LoadLocalizedText(const std::string& fileName) {
  // The new map comes before any step that can fail. After a missing or faulty file it is
  // therefore non-null, and lookups don't try the file again each time.
  localizedText = std::make_unique<std::map<std::string, std::string>>();
  std::optional<std::string> text;
  if (IsLettersOnly(fileName)) {
    std::filesystem::path path = DataFolder() / "lang" / (fileName + ".json");
    Logger::Log("Checking file path " + path.string());
    // Only a regular file is a language file: a folder or a pipe of that name is no file.
    std::error_code missing;
    // The error_code overload reports a failed check as false instead of throwing.
    if (std::filesystem::is_regular_file(path, missing)) {
      try {
        text = engine::ReadInputFile(path, MAX_FILE_BYTES);
      } catch (const std::runtime_error& error) {
        throw LocalizationError(error.what());
      }
    }
    if (text) Fill(*text, path.string());
  }
  if (!text) Logger::LogWarning("Cannot find file!");
  // Set for a missing file too, since an empty map can be searched; when an exception leaves this
  // method, the flag keeps its former value.
  isReady = true;
}

void LocalizationManager::Fill(std::string_view text, const std::string& source) {
  try {
    ReadLanguageFile(text, source, *localizedText);
  } catch (const JsonInputError& error) {
    throw LocalizationError(error.what());
  }
  Logger::Log("Data loaded, dictionary contains: " + std::to_string(localizedText->size()) +
              " entries");
}

// An empty value counts as missing, so a blank entry shows the fallback. As the first lookup it
// may load the file, and then LocalizationError can reach the caller.
std::string LocalizationManager::TextOr(const std::string& key, std::string_view fallback) {
  std::string found;
  LocalizationManager* words = instance();
  if (words != nullptr && words->GetLocalizedValue(key, found) && !found.empty()) return found;
  return std::string(fallback);
}

// "Hi {name}" with the mark "{name}" and the value "Ann" gives "Hi Ann"; a text without the mark
// comes back unchanged.
std::string LocalizationManager::Filled(std::string text, std::string_view mark,
                                        std::string_view value) {
  if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

bool LocalizationManager::GetLocalizedValue(const std::string& key, std::string& localizedString) {
  // Null means that no load was tried yet; an empty map doesn't start another one.
  if (!localizedText) {
    std::string language = DeviceLanguageFileName();
    Logger::Log("Loading localization file " + language);
    LoadLocalizedText(language);
  }
  return Lookup(key, localizedString);
}

// Needs a map, which GetLocalizedValue makes sure of. A miss clears the output, so no text of an
// earlier lookup remains in it.
bool LocalizationManager::Lookup(const std::string& key, std::string& found) {
  auto it = localizedText->find(key);
  if (it == localizedText->end()) {
    found.clear();
    return false;
  }
  found = it->second;
  return true;
}

bool LocalizationManager::UpdateLocalizedValue(const std::string& key,
                                               engine::ui::Text* destination) {
  std::string text;
  if (!GetLocalizedValue(key, text)) {
    Logger::Log("Can't find localization string for " + key);
    return false;
  }
  // The lookup comes first, so with a null widget the result still tells whether the key exists.
  if (destination != nullptr) destination->SetText(text);
  return true;
}

bool LocalizationManager::AppendLocalizedValue(const std::string& key,
                                               engine::ui::Text* destination) {
  std::string text;
  if (!GetLocalizedValue(key, text)) {
    Logger::Log("Can't find localization string for " + key);
    return false;
  }
  if (destination != nullptr) destination->SetText(destination->GetText() + text);
  return true;
}
