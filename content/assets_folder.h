#pragma once

#include <filesystem>
#include <vector>

// Where the shipped data of the programs (configuration, languages, icon) is found, in this
// order: installed beside the program (<prefix>/share/tallino for <prefix>/bin/tallino), the
// build tree's copy, the source tree's. The first folder that holds the bundled configuration
// wins.
std::vector<std::filesystem::path> AssetsFolderCandidates();
// The first of the candidates that holds config/remote-config.json; the source tree's when none
// does (its files then fail to open with their names in the message).
std::filesystem::path FirstAssetsFolder(const std::vector<std::filesystem::path>& candidates);
// FirstAssetsFolder(AssetsFolderCandidates()), looked up once.
const std::filesystem::path& AssetsFolder();
// The bundled configuration document in AssetsFolder().
std::filesystem::path BundledConfigFile();
