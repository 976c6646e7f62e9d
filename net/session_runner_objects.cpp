// The session runner's objects, remote calls, replicated texts and host requests.
#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "net/log.h"
#include "net/session_runner.h"

namespace net {

namespace {

// Linear search by declared name. On a match, `index` is the position that goes over the wire in
// place of the name; with no match it ends equal to the list's size and must not be used. The
// pointer leads into `info`, so it lasts only as long as that list does.
const RpcDecl* FindRpc(const ObjectInfo& info, std::string_view name, std::size_t& index) {
  for (index = 0; index < info.rpcs.size(); ++index) {
    if (info.rpcs[index].name == name) return &info.rpcs[index];
  }
  return nullptr;
}

}  // namespace

bool SessionRunner::SetOpen(bool open) {
  if (!IsServer()) return false;
  open_ = open;
  // The message carries both flags, so the one not being changed goes along with its present
  // value: closing a session already hidden sends {false, false}.
  Send(SetSessionFlags{open_, visible_});
  return true;
}

bool SessionRunner::SetVisible(bool visible) {
  if (!IsServer()) return false;
  visible_ = visible;
  Send(SetSessionFlags{open_, visible_});
  return true;
}

// All the checks come before the number is taken and the message sent, so a refusal changes
// nothing here and uses up no id. Targets are told before the caller gets its pointer back.
std::weak_ptr<NetworkObject> SessionRunner::Spawn(std::string_view templateName,
                                                  PlayerRef inputAuthority) {
  if (!IsServer()) {
    Refuse(NoticeCode::NOT_HOST, "only the host spawns");
    return {};
  }
  auto found = std::find_if(template_.objects.begin(), template_.objects.end(),
                            [&](const ObjectTemplate& t) { return t.name == templateName; });
  if (found == template_.objects.end()) {
    Refuse(NoticeCode::UNKNOWN_OBJECT, "no template " + std::string(templateName));
    return {};
  }
  // Two separate limits: objects alive now, and numbers ever handed out. Despawning lowers the
  // first only, since a number is not given back, so a long session can reach the second with few
  // objects left.
  if (objects_.size() >= MAX_OBJECTS_PER_SESSION || nextId_ > MAX_NETWORK_ID) {
    Refuse(NoticeCode::TOO_MANY_OBJECTS, "the session holds its maximum of objects");
    return {};
  }
  // A reference with id 0 means no input authority and skips the membership check.
  if (inputAuthority.IsValid() &&
      std::find(players_.begin(), players_.end(), inputAuthority) == players_.end()) {
    Refuse(NoticeCode::UNKNOWN_PLAYER, inputAuthority.ToString() + " is not in the session");
    return {};
  }
  ObjectInfo info{nextId_++, found->name, inputAuthority.id, found->rpcs, found->texts};
  // Sent before `info` is moved into the object, and before targets hear of it: the link keeps
  // order, so whatever a target sends about the object from its callback follows the spawn.
  Send(net::Spawn{info});
  auto object = std::make_shared<NetworkObject>(this, std::move(info), local_);
  objects_[object->Id()] = object;
  spawnOrder_.push_back(object->Id());
  Notify([&](SessionCallbacks& t) { t.OnObjectSpawned(*this, *object); });
  return object;
}

bool SessionRunner::Despawn(NetworkId id) {
  if (!IsServer() || objects_.count(id) == 0) return false;
  Send(net::Despawn{id});
  RemoveObject(id);
  return true;
}

std::vector<std::weak_ptr<NetworkObject>> SessionRunner::Objects() const {
  std::vector<std::weak_ptr<NetworkObject>> list;
  // Relies on `spawnOrder_` and `objects_` holding the same ids; at() would throw on an id that
  // only the list knows. Whoever adds or removes an object must update both.
  for (NetworkId id : spawnOrder_) list.push_back(objects_.at(id));
  return list;
}

std::weak_ptr<NetworkObject> SessionRunner::FindObject(NetworkId id) const {
  auto it = objects_.find(id);
  if (it == objects_.end()) return {};
  return it->second;
}

bool SessionRunner::RequestWaitingCount(const SessionProperties& properties,
                                        const std::string& lobby) {
  if (!IsRunning()) return false;
  QueryWaiting query;
  query.lobby = lobby;
  // The message keeps integers and texts in separate lists. The variant has just these two
  // alternatives, so std::get in the else branch cannot throw.
  for (const auto& [key, value] : properties) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
      query.properties.ints.push_back({key, *number});
    } else {
      query.properties.texts.push_back({key, std::get<std::string>(value)});
    }
  }
  Send(query);
  return true;
}

// Checks the declaration, link, role, size and encoding in that order, then works out separately
// whether the call must travel and whether it must run here. Both can be true: for targets ALL on
// the host, the proxies bit makes it remote and the state authority bit makes it local, so it is
// sent, run here and reported as SENT.
RpcResult SessionRunner::SendRpc(NetworkObject& object, std::string_view rpc,
                                 std::string_view text) {
  std::size_t index = 0;
  const RpcDecl* decl = FindRpc(object.Info(), rpc, index);
  const auto refuse = [&](RpcResult result, NoticeCode code, const std::string& why) {
    Refuse(code, std::string(rpc) + ": " + why);
    return result;
  };
  if (!decl) return refuse(RpcResult::UNKNOWN_RPC, NoticeCode::UNKNOWN_RPC, "not declared");
  // The one failure returned without a notice to the targets.
  if (!IsRunning()) return RpcResult::NOT_CONNECTED;
  if ((decl->sources & object.RolesOf(local_)) == 0) {
    return refuse(RpcResult::NOT_AUTHORIZED, NoticeCode::NOT_AUTHORIZED,
                  "this peer lacks the source role");
  }
  if (text.size() > RPC_TEXT_MAX_BYTES) {
    return refuse(RpcResult::TEXT_TOO_LONG, NoticeCode::INVALID_TEXT,
                  "text of " + std::to_string(text.size()) + " bytes over " +
                      std::to_string(RPC_TEXT_MAX_BYTES));
  }
  if (!base::IsValidUtf8(text)) {
    return refuse(RpcResult::INVALID_UTF8, NoticeCode::INVALID_TEXT, "text is not UTF-8");
  }
  // Does any other peer hold a target role? Proxies always might.
  const PlayerRef input = object.InputAuthority();
  // The authorities count as remote only when another peer holds them. A call aimed at the state
  // authority alone, made by the peer that holds it, is therefore not sent and gives RAN_LOCALLY.
  const bool remote =
      ((decl->targets & RoleBits(Role::STATE_AUTHORITY)) && object.StateAuthority() != local_) ||
      ((decl->targets & RoleBits(Role::INPUT_AUTHORITY)) && input.IsValid() && input != local_) ||
      (decl->targets & RoleBits(Role::PROXIES));
  const bool local = (decl->targets & object.RolesOf(local_)) != 0;
  if (remote) Send(net::Rpc{object.Id(), static_cast<std::uint32_t>(index), std::string(text)});
  if (local) {
    // The name and text are copied because `decl` points into the object and `text` into the
    // caller's storage, and a target may change or free either during the callbacks.
    const std::string name = decl->name;
    const std::string copy(text);
    auto keep = objects_.at(object.Id());  // a target may despawn it while it is called
    Notify([&](SessionCallbacks& t) { t.OnRpc(*this, *keep, name, local_, copy); });
  }
  return remote ? RpcResult::SENT : RpcResult::RAN_LOCALLY;
}

void SessionRunner::SendText(NetworkObject& object, std::size_t index, std::string value) {
  if (!base::IsValidUtf8(value)) {
    Refuse(NoticeCode::INVALID_TEXT, object.Info().texts[index].name + ": text is not UTF-8");
    return;
  }
  // Writing the value already held sends nothing and reports nothing.
  if (object.TextAt(index) == value) return;
  // The message takes a copy of `value`, so it has to be built before the next line moves the
  // string away.
  Send(SetText{object.Id(), static_cast<std::uint32_t>(index), value});
  object.StoreText(index, std::move(value));
  // Reported at the next Poll, as a change that arrives is: never inside the writer's own call.
  localChanges_.emplace_back(object.Id(), object.Info().texts[index].name);
}

void SessionRunner::NotifyLocalChanges() {
  // The list is taken out whole, so a target that writes a text from its callback adds to a fresh
  // list, reported on the next call, and cannot disturb this loop. Two writes to one text give two
  // reports, both made with the object already holding the later value.
  auto changes = std::move(localChanges_);
  localChanges_.clear();
  // Not a structured binding: clang 14 cannot capture one in the lambda.
  for (const auto& change : changes) {
    auto it = objects_.find(change.first);
    // The object may have been despawned after the write, or by a target earlier in this loop.
    if (it == objects_.end()) continue;
    auto object = it->second;
    Notify([&](SessionCallbacks& t) { t.OnTextChanged(*this, *object, change.second); });
  }
}

void SessionRunner::HandleSpawned(const Spawned& spawned) {
  const NetworkId id = spawned.object.id;
  // An id already known keeps its present object, so its texts survive and no target hears of the
  // same spawn twice.
  if (objects_.count(id) != 0) return;
  auto object =
      std::make_shared<NetworkObject>(this, spawned.object, PlayerRef{spawned.stateAuthority});
  objects_[id] = object;
  spawnOrder_.push_back(id);
  Notify([&](SessionCallbacks& t) { t.OnObjectSpawned(*this, *object); });
}

void SessionRunner::RemoveObject(NetworkId id) {
  auto it = objects_.find(id);
  if (it == objects_.end()) return;
  auto object = it->second;
  // Targets are called while the object is still listed and attached, so they can look it up for
  // the last time. The local shared pointer keeps it alive through Detach and the erasing.
  Notify([&](SessionCallbacks& t) { t.OnObjectDespawned(*this, *object); });
  object->Detach();
  // Erased by id, not through `it`, which would no longer be valid had a target caused the entry
  // to be removed meanwhile.
  objects_.erase(id);
  std::erase(spawnOrder_, id);
}

void SessionRunner::HandleRpc(const RpcDelivered& rpc) {
  auto it = objects_.find(rpc.id);
  // The index comes from the wire: with three declared calls 0 to 2 are accepted, and 3 is dropped
  // silently, as is a call for an object not known here.
  if (it == objects_.end() || rpc.rpc >= it->second->Info().rpcs.size()) return;
  auto object = it->second;
  const std::string name = object->Info().rpcs[rpc.rpc].name;
  Notify(
      [&](SessionCallbacks& t) { t.OnRpc(*this, *object, name, PlayerRef{rpc.source}, rpc.text); });
}

void SessionRunner::HandleText(const TextChanged& text) {
  auto it = objects_.find(text.id);
  if (it == objects_.end() || text.text >= it->second->Info().texts.size()) return;
  auto object = it->second;
  // Stored before the targets are called, so they read the new value from the object. Unlike
  // SendText there is no comparison with the old one: a repeated value is reported again.
  object->StoreText(text.text, text.value);
  const std::string name = object->Info().texts[text.text].name;
  Notify([&](SessionCallbacks& t) { t.OnTextChanged(*this, *object, name); });
}

}  // namespace net
