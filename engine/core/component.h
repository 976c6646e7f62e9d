#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

// A part of a game object, made by GameObject::AddComponent and owned by its object.
//
// Lifecycle hooks, for every component (Behaviour adds the per-frame ones):
// - Awake: once, the first time the object is active in the hierarchy with this component on
//   it: at AddComponent on an active object, when an inactive object is first activated, or,
//   for objects made by a scene builder or inside a CreationBatch, after the whole batch exists
//   (so Awake can find its neighbours and sees the fields the builder set). Called even when a
//   Behaviour is disabled.
// - OnEnable: right after Awake, and again each time the component becomes active and enabled
//   (object activated, Behaviour::SetEnabled(true)). Components without an enabled flag count
//   as enabled.
// - OnDisable: each time it stops being active and enabled (object deactivated, disabled,
//   destroyed, its scene unloaded). Always paired with an earlier OnEnable.
// - OnDestroy: once, when it is destroyed (after OnDisable), if it was ever awoken.
// Across objects, activation runs parents before children, components in the order added.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Handle<Component> GetHandle() const { return Handle<Component>(this); }
  // A handle of this component's own type (or a base of it).
  template <class T>
  Handle<T> HandleAs() const {
    return Handle<T>(dynamic_cast<const T*>(this));
  }

  // Whether the component's own switch is on; only behaviours can turn it off.
  virtual bool SelfEnabled() const { return true; }
  // Its object is active in the hierarchy and it is enabled (and OnEnable has run).
  bool IsActiveAndEnabled() const { return enableNotified_; }
  // Destroy was called on it or its object; it goes at the end of the frame.
  bool IsDestroying() const { return destroying_; }

 protected:
  Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend struct Lifecycle;
  friend class GameObject;

  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool enableNotified_ = false;
  bool destroying_ = false;
};

}  // namespace engine
