/*
 * Keeps two on/off choices as the integers 1 and 0 in the preference store. Reads and writes go
 * through two helpers that catch store errors, so a broken store never stops a screen. Text size
 * also acts on the engine at once, while contrast is only stored here for others to read.
 */
#include "shell/display_settings.h"

#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "engine/ui/text.h"

namespace {

bool Read(const char* key) {
  try {
    // Only a stored 1 means on; a missing key gives 0.
    return engine::Preferences::Shared().GetInt(key, 0) == 1;
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("The setting ") + key + " can't be read: " + error.what());
    return false;
  }
}

void Write(const char* key, bool on) {
  try {
    engine::Preferences::Shared().SetInt(key, on ? 1 : 0);
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("The setting ") + key + " can't be stored: " + error.what());
  }
}

}  // namespace

bool DisplaySettings::LargerText() {
  return Read(LARGER_TEXT_KEY);
}

void DisplaySettings::SetLargerText(bool larger) {
  Write(LARGER_TEXT_KEY, larger);
  // Runs even when the write failed: the size then holds for this run but isn't stored.
  engine::ui::Text::SetScale(larger ? LARGER_TEXT : 1.0f);
  engine::Log::Info(larger ? "Larger text ON" : "Larger text OFF");
}

bool DisplaySettings::HighContrast() {
  return Read(HIGH_CONTRAST_KEY);
}

void DisplaySettings::SetHighContrast(bool high) {
  Write(HIGH_CONTRAST_KEY, high);
  engine::Log::Info(high ? "High contrast ON" : "High contrast OFF");
}

void DisplaySettings::Apply() {
  bool larger = LargerText();
  engine::ui::Text::SetScale(larger ? LARGER_TEXT : 1.0f);
  if (larger) engine::Log::Info("Larger text ON");
}
