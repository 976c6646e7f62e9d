#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol.h"
#include "net/types.h"

namespace net {

class SessionRunner;

// What the host may spawn: a name, the remote calls and the replicated texts of the object.
// Every runner of a game registers the same templates (RunnerTemplate).
struct ObjectTemplate {
  std::string name;
  std::vector<RpcDecl> rpcs;
  std::vector<TextDecl> texts;
};

// Reading or writing a replicated property of an object that is not spawned on this peer.
class PropertyAccessError : public std::runtime_error {
 public:
  PropertyAccessError(std::string_view owner, std::string_view property);
};

enum class RpcResult {
  SENT,            // on its way to the server, which delivers it to the target role
  RAN_LOCALLY,     // this peer is the only target: delivered here, nothing sent
  NOT_AUTHORIZED,  // this peer lacks the call's source role
  TEXT_TOO_LONG,   // over RPC_TEXT_MAX_BYTES
  INVALID_UTF8,
  UNKNOWN_RPC,    // the template declares no call of that name
  NOT_CONNECTED,  // no session: dropped without notice
};

// A networked object as this peer sees it. The runner owns it; hold it as a weak_ptr, which
// expires when the runner forgets it (despawn, shutdown).
class NetworkObject {
 public:
  NetworkObject(SessionRunner* runner, ObjectInfo info, PlayerRef stateAuthority);

  NetworkId Id() const { return info_.id; }
  const std::string& TemplateName() const { return info_.templateName; }
  PlayerRef StateAuthority() const { return stateAuthority_; }
  PlayerRef InputAuthority() const { return PlayerRef{info_.inputAuthority}; }
  bool HasStateAuthority() const;
  bool HasInputAuthority() const;
  // False once despawned or its runner has shut down.
  bool IsSpawned() const { return runner_ != nullptr; }

  // Sends the remote call `rpc` with `text`, checked here against roles and limits first.
  RpcResult Rpc(std::string_view rpc, std::string_view text);

  // The replicated text `name`; throws PropertyAccessError once not spawned and
  // std::invalid_argument for a name the template does not declare.
  const std::string& GetText(std::string_view name) const;
  // Applied only with state authority: cut to PROPERTY_MAX_CHARS characters, replicated to
  // every peer, change notified. Throws like GetText.
  void SetText(std::string_view name, std::string_view value);

  // For the runner.
  const ObjectInfo& Info() const { return info_; }
  std::uint8_t RolesOf(PlayerRef player) const;
  void StoreText(std::size_t index, std::string value) { values_.at(index) = std::move(value); }
  const std::string& TextAt(std::size_t index) const { return values_.at(index); }
  void Detach() { runner_ = nullptr; }

 private:
  std::size_t TextIndex(std::string_view name) const;

  SessionRunner* runner_;  // the owner; cleared when it lets this object go
  ObjectInfo info_;
  PlayerRef stateAuthority_;
  std::vector<std::string> values_;
};

// A replicated text as a behaviour holds it: bound to its object when that is spawned. Any
// access before (or after despawn) raises the PropertyAccessError that names the owner.
class ReplicatedText {
 public:
  ReplicatedText(std::string owner, std::string name)
      : owner_(std::move(owner)), name_(std::move(name)) {}

  void Bind(std::weak_ptr<NetworkObject> object) { object_ = std::move(object); }
  const std::string& Get() const;
  void Set(std::string_view value);

 private:
  std::shared_ptr<NetworkObject> Spawned() const;

  std::string owner_;
  std::string name_;
  std::weak_ptr<NetworkObject> object_;
};

}  // namespace net
