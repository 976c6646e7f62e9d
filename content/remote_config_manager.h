#pragma once

#include <filesystem>
#include <string>

#include "core/tokens.h"

// Brings the level lists and tuning values of the remote configuration into the game, and
// writes the level files of the content tool.
class RemoteConfigManager {
 public:
  // The one manager, created on first access.
  static RemoteConfigManager& instance();

  // Writes level0.json .. level2.txt into the directory (the current one by default) from the
  // three lists of Common, replaced as one set: all six are written beside their destinations
  // before any is renamed into place, under a lock on the directory. A write error reaches the
  // caller and leaves the six files as they were.
  void SaveLevels(const std::filesystem::path& directory = ".");

 private:
  // The list as indented JSON: "[", a line per game indented by two blanks, "]"; [] if empty.
  static std::string SerializeCustom(const GameList& data);
};
