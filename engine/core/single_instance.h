#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/lookup.h"

namespace engine {

// The T in `slot`; else the first live T that is not being destroyed, put in the slot; else a
// new root object named `name` with a T on it, kept across scene loads and put in the slot
// before its Awake runs (which a creation batch may hold back). Needs a running Runtime.
template <class T>
T& FindOrCreateInstance(Handle<T>& slot, std::string name) {
  if (T* live = slot.Get()) return *live;
  for (T* found : FindObjectsOfType<T>()) {
    if (found->IsDestroying()) continue;
    slot = Handle<T>(found);
    return *found;
  }
  GameObject& object = GameObject::Create(std::move(name));
  DontDestroyOnLoad(object);
  T& made = object.AddComponent<T>();
  slot = Handle<T>(&made);
  return made;
}

// The base of a behaviour of which one lives at a time (`class Manager final : public
// SingleInstance<Manager>`). The first T awoken registers itself as the instance and, on a root
// object, is kept across scene loads; a T awoken while another is registered destroys its own
// object, so it never sees OnEnable, Start or the hooks below. The instance reads null once its
// object is destroyed, and so with the Runtime that held it; a later Runtime starts with none.
template <class T>
class SingleInstance : public Behaviour {
 public:
  // The registered T, or null.
  static T* LiveInstance() { return Slot().Get(); }
  // The registered T; else one found or made as FindOrCreateInstance does.
  static T& EnsureInstance(std::string name) {
    return FindOrCreateInstance(Slot(), std::move(name));
  }

  bool IsInstance() const { return Slot().Get() == static_cast<const T*>(this); }

 protected:
  // The instance's own Awake and OnDestroy; a copy that destroyed itself runs neither. The
  // instance is already cleared when OnDestroyInstance runs.
  virtual void AwakeInstance() {}
  virtual void OnDestroyInstance() {}

 private:
  void Awake() final {
    T* live = Slot().Get();
    if (live != nullptr && live != static_cast<T*>(this)) {
      Destroy(gameObject());
      return;
    }
    Slot() = Handle<T>(static_cast<T*>(this));
    if (gameObject().Parent() == nullptr) DontDestroyOnLoad(gameObject());
    AwakeInstance();
  }
  void OnDestroy() final {
    if (!IsInstance()) return;
    Slot().Reset();
    OnDestroyInstance();
  }

  static Handle<T>& Slot() {
    static Handle<T> slot;
    return slot;
  }
};

}  // namespace engine
