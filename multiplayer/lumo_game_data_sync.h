#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "net/network_object.h"

// A networked behaviour whose one replicated text holds the beginning of the level's games
// list as JSON: the host writes it at spawn, every peer logs its own list beside it. It takes
// part only where a networked template declares its text.
class LumoGameDataSync final : public engine::Behaviour {
 public:
  static constexpr std::string_view OWNER = "LumoGameDataSync";
  static constexpr std::string_view PROPERTY = "_GamesData";

  // The declaration a template carries to have this behaviour.
  static net::TextDecl Declaration() { return {std::string(OWNER), std::string(PROPERTY)}; }

  bool debugOp = false;

  // The replicated text; throws net::PropertyAccessError before the object is spawned.
  std::string GamesData() const { return _GamesData.Get(); }
  // Applied on the peer with state authority only, cut to 128 characters (never inside a
  // UTF-8 sequence).
  void SetGamesData(std::string_view value);

  // The object exists on this peer: the host writes the level's list.
  void Spawned(std::weak_ptr<net::NetworkObject> object);
  // The replicated text changed.
  void GamesDataChanged();

 private:
  bool HasStateAuthority() const;
  // The level's whole list, unshuffled, as compact JSON; it also becomes the session's games.
  static std::string LocalText();
  void LogTexts() const;

  net::ReplicatedText _GamesData{std::string(OWNER), std::string(PROPERTY)};
  std::weak_ptr<net::NetworkObject> object_;
};
