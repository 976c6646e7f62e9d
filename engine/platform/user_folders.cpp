/*
 * Works out per-user data, cache and state folders from the XDG variables, falling back to fixed
 * places under HOME. It only builds paths and creates nothing.
 */
#include "engine/platform/user_folders.h"

#include <cstdlib>

namespace engine {

namespace {

// $VARIABLE when it is an absolute path, else ~/FALLBACK; empty when neither is known.
std::filesystem::path BaseFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // A relative value is ignored, as the XDG specification asks.
  if (value != nullptr && std::filesystem::path(value).is_absolute()) return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || !std::filesystem::path(home).is_absolute()) return {};
  return std::filesystem::path(home) / fallback;
}

std::filesystem::path Named(const std::filesystem::path& base, std::string_view name) {
  // An empty base stays empty; joining would turn "unknown" into a path relative to the working
  // directory.
  return base.empty() ? base : base / name;
}

}  // namespace

std::filesystem::path XdgDataHome() {
  return BaseFolder("XDG_DATA_HOME", ".local/share");
}

UserFolders XdgUserFolders(std::string_view name) {
  return {Named(XdgDataHome(), name), Named(BaseFolder("XDG_CACHE_HOME", ".cache"), name),
          Named(BaseFolder("XDG_STATE_HOME", ".local/state"), name)};
}

UserFolders SingleUserFolder(const std::filesystem::path& folder) {
  return {folder, folder, folder};
}

}  // namespace engine
