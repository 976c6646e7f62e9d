/*
 * Keeps the one registered manager in a file-level handle: the first to wake registers, a later
 * one destroys its own object, and OnDestroy clears the handle only for the instance that holds
 * it.
 */
#include "multiplayer/common_value_manager.h"

#include "engine/core/game_object.h"

namespace {

engine::Handle<CommonValueManager> registeredHolder;

}  // namespace

CommonValueManager* CommonValueManager::Instance() {
  return registeredHolder.Get();
}

void CommonValueManager::Awake() {
  CommonValueManager* live = registeredHolder.Get();
  if (live != nullptr && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  registeredHolder = engine::Handle<CommonValueManager>(this);
  if (gameObject().Parent() == nullptr) engine::DontDestroyOnLoad(gameObject());
}

void CommonValueManager::OnDestroy() {
  if (registeredHolder.Get() == this) registeredHolder.Reset();
}
