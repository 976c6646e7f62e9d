/*
 * Moves the level lists between the configuration service, Common and files. FetchConfigs
 * registers ApplyRemoteSettings before it fetches; the notification then makes it read each
 * level's JSON from the service, parse it, filter out games the play screen can't lay out, and
 * replace the matching list in Common. SaveLevels goes the other way, from Common to disk, so the
 * lists must be filled before it is called.
 */
#include "content/remote_config_manager.h"

#include "content/config_document.h"
#include "content/level_keys.h"
#include "core/rules/common.h"
#include "core/rules/equation_solver.h"
#include "core/rules/logger.h"
#include "engine/file.h"
#include "engine/log.h"

namespace {

constexpr int EQUAL = ToToken(OPERATOR::EQUAL);

// A range test: it relies on DIV being the lowest operator token, PLUS the highest, and nothing
// but operators lying between.
bool IsOperator(int token) {
  return token >= ToToken(OPERATOR::DIV) && token <= ToToken(OPERATOR::PLUS);
}

// 6, 8 or 10 numbers and operators alternating (a number first and last), then "=" and a
// number: what the play screen lays out on its tiles.
bool IsPlayable(const TokenList& game) {
  // Wraps round for an empty game, which the size test on the next line refuses first. 3+4*2=11
  // has 7 tokens and so 6 tiles.
  const std::size_t tiles = game.size() - 1;  // every token but the "="
  if (game.size() < 2 || (tiles != 6 && tiles != 8 && tiles != 10)) return false;
  if (game[game.size() - 2] != EQUAL || game.back() < 0) return false;
  // Stops before the "=". An even tile count leaves an odd number of tokens here, so the
  // expression also ends in a number.
  for (std::size_t i = 0; i + 2 < game.size(); ++i) {
    bool number = game[i] >= 0;
    if (i % 2 == 0 ? !number : !IsOperator(game[i])) return false;
  }
  return true;
}

}  // namespace

RemoteConfigManager& RemoteConfigManager::instance() {
  static RemoteConfigManager manager;
  return manager;
}

engine::Task<void> RemoteConfigManager::FetchConfigs(std::string playerId,
                                                     std::function<void()> callback) {
  try {
    // Owning the service keeps it alive across the awaits even if SetInstance replaces it
    // meanwhile.
    std::shared_ptr<RemoteConfigService> service = RemoteConfigService::Shared();
    co_await service->InitializeAsync();
    service->SetCustomUserID(playerId);
    service->FetchCompleted().Add(
        [this](const ConfigResponse& response) { ApplyRemoteSettings(response); });
    co_await service->FetchConfigsAsync(UserAttributes{}, AppAttributes{});
    // RaiseFetchCompleted logs a handler's error instead of passing it on, so this can run with
    // some lists not replaced. An exception from the callback itself is logged below.
    if (callback) callback();
  } catch (const std::exception& error) {
    engine::Log::Exception(error);
  } catch (...) {
    engine::Log::Error("Exception: the configuration fetch failed");
  }
}

void RemoteConfigManager::ApplyRemoteSettings(const ConfigResponse&) {
  Common::games0 = GetLevel0();
  Logger::Log("Common.games0: " + ToCompactJson(*Common::games0));
  Common::games1 = GetLevel1();
  Logger::Log("Common.games1: " + ToCompactJson(*Common::games1));
  Common::games2 = GetLevel2();
  Logger::Log("Common.games2: " + ToCompactJson(*Common::games2));
  engine::Log::Info("RemoteConfigManager configuration: " +
                    RemoteConfigService::Instance().GetJsonConfig());
}

GameListPtr RemoteConfigManager::GetLevel0() {
  return GetLevel(0);
}
GameListPtr RemoteConfigManager::GetLevel1() {
  return GetLevel(1);
}
GameListPtr RemoteConfigManager::GetLevel2() {
  return GetLevel(2);
}

GameListPtr RemoteConfigManager::GetLevel(int level) {
  const std::string key = level_keys::Games(level);
  return ConvertLevel(RemoteConfigService::Instance().GetJson(key, "{}"), key);
}

GameListPtr RemoteConfigManager::ConvertLevel(const std::string& json, const std::string& name) {
  std::vector<TokenList> games = ParseGameList(json, name);
  const std::size_t all = games.size();
  std::erase_if(games, [](const TokenList& game) { return !IsPlayable(game); });
  if (games.size() != all) {
    // Such a game would make the play screen read past its tiles.
    Logger::LogWarning(name + ": dropped " + std::to_string(all - games.size()) + " of " +
                       std::to_string(all) +
                       " games that are not 6, 8 or 10 numbers and operators alternating, "
                       "then \"=\" and the result");
  }
  return MakeGameList(games);
}

std::string RemoteConfigManager::SerializeCustom(const GameList& data) {
  if (data.empty()) return "[]";
  std::string text = "[";
  for (std::size_t i = 0; i < data.size(); ++i) {
    text += i == 0 ? "\n  " : ",\n  ";
    text += ToCompactJson(data[i] ? *data[i] : TokenList{});
  }
  text += "\n]";
  return text;
}

void RemoteConfigManager::SaveLevels(const std::filesystem::path& directory) {
  // Writers of one folder take turns, so its six files always come from one run.
  engine::DirectoryLock lock(directory);
  engine::FileSet files;
  for (int level = 0; level < 3; ++level) {
    const GameList& games = *Common::GamesOfLevel(level);
    const std::string name = "level" + std::to_string(level);
    files.Stage(directory / (name + ".json"), SerializeCustom(games));
    std::string lines;
    for (const Game& game : games) {
      // A null game is written as an empty list in both files, so line n of the text file still
      // matches game n of the JSON.
      lines += EquationSolver::TokensToString(game ? *game : TokenList{});
      lines += '\n';
    }
    files.Stage(directory / (name + ".txt"), lines);
  }
  // Nothing replaces the old files until here, once all six are staged. The log lines follow, so a
  // failure reports no level as saved.
  files.Commit();
  for (int level = 0; level < 3; ++level) Logger::Log("Level" + std::to_string(level) + " saved");
}
