// The shipped data is the first candidate folder that holds the bundled configuration: the
// installed one, else the build tree's, else the source tree's.

#include "content/assets_folder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(AssetsFolder, TheFirstFolderWithTheBundledConfigurationWins) {
  fs::path root = fs::path(testing::TempDir()) / "install_assets_folder";
  fs::remove_all(root);
  const fs::path installed = root / "prefix/share/tallino";
  const fs::path build = root / "build/assets";
  const fs::path source = root / "source/assets";
  auto give = [](const fs::path& folder) {
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/remote-config.json") << "{}";
  };
  give(build);
  give(source);
  // An installed folder without the configuration (a half-removed install) is passed over.
  fs::create_directories(installed / "lang");
  const std::vector<fs::path> order{installed, build, source};
  EXPECT_EQ(FirstAssetsFolder(order), build);
  give(installed);
  EXPECT_EQ(FirstAssetsFolder(order), installed);
  EXPECT_EQ(FirstAssetsFolder({root / "nowhere", source}), source);
  // None holds it: the last, whose files then fail to open with their names.
  EXPECT_EQ(FirstAssetsFolder({root / "nowhere", root / "neither"}), root / "neither");
  fs::remove_all(root);
}

TEST(AssetsFolder, TheInstalledFolderIsLookedUpBesideTheProgram) {
  std::vector<fs::path> candidates = AssetsFolderCandidates();
  ASSERT_EQ(candidates.size(), 3u);
  fs::path program = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(candidates[0], (program.parent_path() / "../share/tallino").lexically_normal());
  EXPECT_EQ(candidates[1], fs::path(TALLINO_BUILD_ASSETS));
  EXPECT_EQ(candidates[2], fs::path(TALLINO_SOURCE_ASSETS));
  // Run from the build tree, the build tree's copy is the one used.
  EXPECT_EQ(AssetsFolder(), fs::path(TALLINO_BUILD_ASSETS));
}

}  // namespace
