#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// The folders a program keeps this user's files in, apart by kind: data (preferences, stores),
// cache (what can be fetched again and may be deleted), state (logs). Empty: none on disk.
struct UserFolders {
  std::filesystem::path data;
  std::filesystem::path cache;
  std::filesystem::path state;
};

// The XDG base folders named once after the program: $XDG_DATA_HOME/NAME (else
// ~/.local/share/NAME), $XDG_CACHE_HOME/NAME (~/.cache/NAME), $XDG_STATE_HOME/NAME
// (~/.local/state/NAME). A variable that is not an absolute path is ignored, as the XDG rules
// say; a folder is empty when neither it nor HOME gives one. Nothing is created.
UserFolders XdgUserFolders(std::string_view name);

// The XDG data home itself ($XDG_DATA_HOME, else ~/.local/share); empty when none.
std::filesystem::path XdgDataHome();

// Everything in one folder, as a program's --data-dir asks.
UserFolders SingleUserFolder(const std::filesystem::path& folder);

}  // namespace engine
