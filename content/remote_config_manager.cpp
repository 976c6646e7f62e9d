#include "content/remote_config_manager.h"

#include "core/common.h"
#include "core/equation_solver.h"
#include "core/logger.h"
#include "engine/file.h"

RemoteConfigManager& RemoteConfigManager::instance() {
  static RemoteConfigManager manager;
  return manager;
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
      lines += EquationSolver::TokensToString(game ? *game : TokenList{});
      lines += '\n';
    }
    files.Stage(directory / (name + ".txt"), lines);
  }
  files.Commit();
  for (int level = 0; level < 3; ++level) Logger::Log("Level" + std::to_string(level) + " saved");
}
