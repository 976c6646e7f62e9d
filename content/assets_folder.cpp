/*
 * Finds the folder with the shipped data by probing candidate folders for the bundled
 * configuration. The chosen folder is kept for the life of the process, so files that appear later
 * don't change it.
 */
#include "content/assets_folder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

const fs::path BUNDLED_CONFIG = fs::path("config") / "remote-config.json";

}  // namespace

std::vector<fs::path> AssetsFolderCandidates() {
  std::vector<fs::path> candidates;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  // Without a readable link to the executable, the list starts at the build tree.
  if (!error) {
    candidates.push_back((program.parent_path() / TALLINO_ASSETS_FROM_PROGRAM).lexically_normal());
  }
  candidates.emplace_back(TALLINO_BUILD_ASSETS);
  candidates.emplace_back(TALLINO_SOURCE_ASSETS);
  return candidates;
}

fs::path FirstAssetsFolder(const std::vector<fs::path>& candidates) {
  for (const fs::path& folder : candidates) {
    std::error_code error;
    // With the error_code overload, a folder that can't be examined is skipped instead of
    // throwing.
    if (fs::is_regular_file(folder / BUNDLED_CONFIG, error)) return folder;
  }
  return candidates.empty() ? fs::path(TALLINO_SOURCE_ASSETS) : candidates.back();
}

const fs::path& AssetsFolder() {
  static const fs::path folder = FirstAssetsFolder(AssetsFolderCandidates());
  return folder;
}

fs::path BundledConfigFile() {
  return AssetsFolder() / BUNDLED_CONFIG;
}
