/*
 * Publishes this peer's games list as the replicated text at spawn, then logs the local and
 * replicated texts side by side, there and on each change. A write goes through only while the
 * network object lives, is spawned and has authority here.
 */
#include "multiplayer/lumo_game_data_sync.h"

#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/tokens.h"

namespace {

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

}  // namespace

bool LumoGameDataSync::HasStateAuthority() const {
  auto object = object_.lock();
  return object && object->IsSpawned() && object->HasStateAuthority();
}

void LumoGameDataSync::SetGamesData(std::string_view value) {
  if (!HasStateAuthority()) return;
  _GamesData.Set(value);
}

std::string LumoGameDataSync::LocalText() {
  GameManager& session = GameManager::Instance();
  GameListPtr games = session.LoadGames(session.level, false);
  // A level without a list still yields valid JSON, the empty array.
  return games ? ToCompactJson(*games) : "[]";
}

void LumoGameDataSync::Spawned(std::weak_ptr<net::NetworkObject> object) {
  // Stored before the write below, because SetGamesData asks object_ for authority and would drop
  // the text without it.
  object_ = std::move(object);
  _GamesData.Bind(object_);
  std::string local = LocalText();
  SetGamesData(local);
  Logger::Log(std::string("LumoGameDataSync Spawned HasStateAuthority:") +
              BoolText(HasStateAuthority()));
  Logger::Log("LumoGameDataSync local:   " + local);
  Logger::Log("LumoGameDataSync spawned: " + _GamesData.Get());
}

void LumoGameDataSync::GamesDataChanged() {
  std::string local = LocalText();
  Logger::Log(std::string("LumoGameDataSync GamesDataChanged HasStateAuthority:") +
              BoolText(HasStateAuthority()));
  Logger::Log("LumoGameDataSync local:   " + local);
  Logger::Log("LumoGameDataSync spawned: " + _GamesData.Get());
}
