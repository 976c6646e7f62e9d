/*
 * Implements one peer's view of a networked object and its texts. Calls and text changes are
 * checked here, then handed to the runner, which does the sending. A null runner_ marks an object
 * that has been let go: authority checks turn false, calls report NOT_CONNECTED and text access by
 * name throws.
 */
#include "net/network_object.h"

#include "base/utf8.h"
#include "net/session_runner.h"

namespace net {

PropertyAccessError::PropertyAccessError(std::string_view owner, std::string_view property)
    : std::runtime_error("Error when accessing " + std::string(owner) + "." +
                         std::string(property) +
                         ": replicated properties can only be accessed once the object has been "
                         "spawned") {}

// values_ gets one empty string per declared text, so both lists share an index. It reads info_,
// not the moved-from parameter, which works because info_ is declared first.
NetworkObject::NetworkObject(SessionRunner* runner, ObjectInfo info, PlayerRef stateAuthority)
    : runner_(runner),
      info_(std::move(info)),
      stateAuthority_(stateAuthority),
      values_(info_.texts.size()) {}

bool NetworkObject::HasStateAuthority() const {
  return runner_ && runner_->LocalPlayer() == stateAuthority_;
}

bool NetworkObject::HasInputAuthority() const {
  return runner_ && InputAuthority().IsValid() && runner_->LocalPlayer() == InputAuthority();
}

// Roles combine: a player holding both authorities gets both bits. PROXIES is given only to a
// player with neither.
std::uint8_t NetworkObject::RolesOf(PlayerRef player) const {
  std::uint8_t roles = 0;
  if (player == stateAuthority_) roles |= RoleBits(Role::STATE_AUTHORITY);
  if (InputAuthority().IsValid() && player == InputAuthority()) {
    roles |= RoleBits(Role::INPUT_AUTHORITY);
  }
  return roles != 0 ? roles : RoleBits(Role::PROXIES);
}

RpcResult NetworkObject::Rpc(std::string_view rpc, std::string_view text) {
  if (!runner_) return RpcResult::NOT_CONNECTED;
  return runner_->SendRpc(*this, rpc, text);
}

// The name is looked up before the spawn check, so an undeclared name throws std::invalid_argument
// even on a detached object.
std::size_t NetworkObject::TextIndex(std::string_view name) const {
  for (std::size_t i = 0; i < info_.texts.size(); ++i) {
    if (info_.texts[i].name == name) {
      if (!runner_) throw PropertyAccessError(info_.texts[i].owner, name);
      return i;
    }
  }
  throw std::invalid_argument("template " + info_.templateName + " has no replicated text " +
                              std::string(name));
}

const std::string& NetworkObject::GetText(std::string_view name) const {
  return values_[TextIndex(name)];
}

// The name is resolved first, so a bad name throws even on a peer whose write would be ignored for
// lack of authority.
void NetworkObject::SetText(std::string_view name, std::string_view value) {
  const std::size_t index = TextIndex(name);
  if (!HasStateAuthority()) return;
  runner_->SendText(*this, index, std::string(base::TruncateCodePoints(value, PROPERTY_MAX_CHARS)));
}

// The returned shared_ptr keeps the object alive for the duration of the caller's access.
std::shared_ptr<NetworkObject> ReplicatedText::Spawned() const {
  auto object = object_.lock();
  if (!object || !object->IsSpawned()) throw PropertyAccessError(owner_, name_);
  return object;
}

const std::string& ReplicatedText::Get() const {
  return Spawned()->GetText(name_);
}

void ReplicatedText::Set(std::string_view value) {
  Spawned()->SetText(name_, value);
}

}  // namespace net
