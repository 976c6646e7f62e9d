#pragma once

// The player's reading choices, kept in the preference store: "largerText" draws every text of
// every screen LARGER_TEXT times its designed size, "highContrast" draws the tiles in black and
// white with thick borders. Main thread only; a failed read is the default (off), a failed
// write is logged and changes nothing stored.
class DisplaySettings {
 public:
  DisplaySettings() = delete;

  static constexpr const char* LARGER_TEXT_KEY = "largerText";
  static constexpr const char* HIGH_CONTRAST_KEY = "highContrast";
  static constexpr float LARGER_TEXT = 1.25f;

  static bool LargerText();
  // Stores the choice and applies it at once to the engine's text scale.
  static void SetLargerText(bool larger);
  // Read when a screen builds its tiles.
  static bool HighContrast();
  static void SetHighContrast(bool high);

  // Sets the engine's text scale from the stored choice; once at start.
  static void Apply();
};
