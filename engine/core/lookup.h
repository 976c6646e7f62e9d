#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

namespace detail {
// Every live component of the current Runtime, in creation order.
const std::vector<Component*>& AllComponents();
}  // namespace detail

// The first component of type T (in creation order) of the loaded scenes and the persistent
// one, on an object active in the hierarchy unless includeInactive.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Component* c : detail::AllComponents()) {
    if (c == nullptr || (!includeInactive && !c->gameObject().ActiveInHierarchy())) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> found;
  for (Component* c : detail::AllComponents()) {
    if (c == nullptr || (!includeInactive && !c->gameObject().ActiveInHierarchy())) continue;
    if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
  }
  return found;
}

// The first object active in the hierarchy with this tag, or null (also for an empty tag).
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

// Every object of the loaded scenes and the persistent scene, inactive ones included, in
// creation order. Each tells its hideFlags and Scene().IsValid().
std::vector<GameObject*> AllObjects();

// "A" is the first active object named A; "A/B/C" then names active descendants of it by name
// (depth first), trying each A in turn. Null when nothing matches.
GameObject* Find(std::string_view path);

}  // namespace engine
