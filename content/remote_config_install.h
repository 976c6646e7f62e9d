#pragma once

#include <filesystem>
#include <string>

// Where the game's configuration comes from, tried in this order at each fetch.
struct RemoteConfigSources {
  // --config: a file or an http(s) address; empty for none.
  std::string configArg;
  // The last good fetch of configArg, in the user data folder; empty for no cache.
  std::filesystem::path cacheFile;
  // The configuration shipped with the game (assets/config/remote-config.json).
  std::filesystem::path bundledFile;
  // For an address: connecting, each read and the whole download.
  double timeoutSeconds = 5;
};

// Makes the process's remote configuration service fetch from these sources. Needs no Runtime:
// nothing is read until the first fetch.
void InstallRemoteConfig(RemoteConfigSources sources);
