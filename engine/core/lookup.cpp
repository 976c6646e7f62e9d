/*
 * Searches the Runtime's lists from front to back, so the earliest created match wins. Nothing is
 * indexed: each lookup costs a walk over the objects, and the pointers returned hold only until
 * the next destroy pass.
 */
#include "engine/core/lookup.h"

#include "engine/core/runtime_internal.h"

namespace engine {

const std::vector<Component*>& detail::AllComponents() {
  return Internals().components;
}

GameObject* FindWithTag(std::string_view tag) {
  if (tag.empty()) return nullptr;
  // Slots can be null while a destroy pass is running, until it compacts the list.
  for (auto& o : Internals().objects) {
    if (o && o->ActiveInHierarchy() && o->CompareTag(tag)) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> found;
  if (tag.empty()) return found;
  for (auto& o : Internals().objects) {
    if (o && o->ActiveInHierarchy() && o->CompareTag(tag)) found.push_back(o.get());
  }
  return found;
}

std::vector<GameObject*> AllObjects() {
  std::vector<GameObject*> all;
  for (auto& o : Internals().objects) {
    if (o) all.push_back(o.get());
  }
  return all;
}

namespace {

// Returns the object itself once the path is used up. With "B/C" below A, a child B is searched
// for "C", and if that fails the whole "B/C" is tried deeper down, so A, X, B, C also matches
// "A/B/C".
GameObject* FindBelow(GameObject& at, std::string_view path) {
  if (path.empty()) return &at;
  std::size_t slash = path.find('/');
  std::string_view part = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (GameObject* child : at.Children()) {
    // Skipping the child skips its subtree, as nothing below an inactive object is active.
    if (!child->ActiveInHierarchy()) continue;
    if (child->Name() == part) {
      if (GameObject* found = FindBelow(*child, rest)) return found;
    }
    // Deeper descendants with that name count too.
    if (GameObject* found = FindBelow(*child, path)) return found;
  }
  return nullptr;
}

}  // namespace

GameObject* Find(std::string_view path) {
  if (path.empty()) return nullptr;
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& o : Internals().objects) {
    if (!o || !o->ActiveInHierarchy() || o->Name() != first) continue;
    if (GameObject* found = FindBelow(*o, rest)) return found;
  }
  return nullptr;
}

}  // namespace engine
