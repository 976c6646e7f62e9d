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
  // three lists of Common, each file replaced whole. A write error ends it at that file and
  // reaches the caller; files already written stay.
  void SaveLevels(const std::filesystem::path& directory = ".");

 private:
  // The list as indented JSON: "[", a line per game indented by two blanks, "]"; [] if empty.
  static std::string SerializeCustom(const GameList& data);
};
