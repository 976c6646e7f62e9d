#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/remote_config_service.h"
#include "core/rules/tokens.h"
#include "engine/core/task.h"

struct CurrencySpec {
  std::string spriteAddress;
};
struct CurrencyData {
  std::string currencyId;
  CurrencySpec currencySpec;
};
struct CurrencyDataHolder {
  std::vector<CurrencyData> currencyData;
};

// Brings the level lists and tuning values of the remote configuration into the game, and
// writes the level files of the content tool.
class RemoteConfigManager {
 public:
  // The one manager, created on first access.
  static RemoteConfigManager& instance();

  // Starts the service, names the player (`playerId`) to it, and fetches; each completed fetch
  // rebuilds the three lists of Common from what the service holds. `callback` runs once, only
  // after a successful fetch. The task always completes normally: errors are logged.
  engine::Task<void> FetchConfigs(std::string playerId, std::function<void()> callback);

  // Writes level0.json .. level2.txt into the directory (the current one by default) from the
  // three lists of Common, replaced as one set: all six are written beside their destinations
  // before any is renamed into place, under a lock on the directory. A write error reaches the
  // caller and leaves the six files as they were.
  void SaveLevels(const std::filesystem::path& directory = ".");

  // The level's games from a level value: a JSON array of games, each an array of integers.
  // Throws ConfigError for anything else. Games that can't be played (not 6, 8 or 10 numbers
  // and operators alternating, then "=" and the result) are dropped with one log line.
  static GameListPtr ConvertLevel(const std::string& json, const std::string& name);

  // Read-only values of an A/B set-up that nothing fills yet.
  int levelUpXPNeeded() const { return levelUpXPNeeded_; }
  const std::string& abGroupName() const { return abGroupName_; }
  const std::string& abTestID() const { return abTestID_; }
  const std::map<std::string, CurrencySpec>* currencyDataDictionary() const {
    return currencyDataDictionary_.get();
  }
  void ClearCachedData() { currencyDataDictionary_.reset(); }

 private:
  // The fetch-completed handler; the response is not consulted. A level value that can't be
  // converted ends it there, the levels before it replaced, and reaches the service.
  void ApplyRemoteSettings(const ConfigResponse& configResponse);
  GameListPtr GetLevel0();
  GameListPtr GetLevel1();
  GameListPtr GetLevel2();
  static GameListPtr GetLevel(int level);

  // The list as indented JSON: "[", a line per game indented by two blanks, "]"; [] if empty.
  static std::string SerializeCustom(const GameList& data);

  int levelUpXPNeeded_ = 0;
  std::string abGroupName_;
  std::string abTestID_;
  std::unique_ptr<std::map<std::string, CurrencySpec>> currencyDataDictionary_;
};
