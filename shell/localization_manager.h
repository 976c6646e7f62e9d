#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/single_instance.h"
#include "engine/ui/text.h"

// A language file that can't be used: not JSON, without "items", a repeated key.
class LocalizationError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The screen texts of the device language: the language file <data folder>/lang/<NAME>.json
// ({"items": [{"key": ..., "value": ...}, ...]}) as a key-to-text map. One lives across scenes;
// a later copy destroys its own object. Main thread only.
class LocalizationManager final : public engine::SingleInstance<LocalizationManager> {
 public:
  // The registered manager, or null.
  static LocalizationManager* instance() { return LiveInstance(); }

  // The shipped-data folder (the program's assets/); until set, the application's
  // StreamingAssetsPath.
  static void SetDataFolder(std::filesystem::path folder);
  // A language file is words for the screens: a few kilobytes. Anything past this is refused.
  static constexpr std::size_t MAX_FILE_BYTES = std::size_t{4} << 20;
  static std::filesystem::path DataFolder();

  // Replaces the map with the file of `fileName` (a language name in upper case, "ITALIAN").
  // A name that is not letters only names no file. Throws LocalizationError for a file that
  // can't be used; the entries read before the fault stay.
  void LoadLocalizedText(const std::string& fileName);
  // The text under the key (true), or empty text (false). Loads the device language's file
  // first when nothing was loaded yet.
  bool GetLocalizedValue(const std::string& key, std::string& localizedString);
  // Sets or appends the text under the key; on a miss logs the key and leaves the widget.
  bool UpdateLocalizedValue(const std::string& key, engine::ui::Text* destination);
  bool AppendLocalizedValue(const std::string& key, engine::ui::Text* destination);
  bool GetIsReady() const { return isReady; }
  // The text under the key in the current language, or `fallback` when there is none (no
  // manager, no such key, an empty value).
  static std::string TextOr(const std::string& key, std::string_view fallback);
  // The text with its first `mark` ("{name}") replaced by `value`: the language puts a name or
  // a number where its sentence wants it.
  static std::string Filled(std::string text, std::string_view mark, std::string_view value);

  // The device language's name as the language files are named: "ENGLISH".
  static std::string DeviceLanguageFileName();

 private:
  bool Lookup(const std::string& key, std::string& found);
  void Fill(std::string_view text, const std::string& source);

  std::unique_ptr<std::map<std::string, std::string>> localizedText;
  bool isReady = false;
};
