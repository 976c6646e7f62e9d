#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

// Flags that tooling and lookups read; an object with any flag is skipped by searches that ask.
enum class HideFlags : std::uint8_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 4 | 16 | 32,
  HideAndDontSave = 1 | 4 | 8 | 16 | 32,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool Any(HideFlags flags) {
  return flags != HideFlags::None;
}

// A node of a scene: a name, a tag, an active switch, a parent and children, and components.
// Owned by the Runtime; refer to it across frames through Handle<GameObject>.
class GameObject final : public Object {
 public:
  // Makes an active object under `parent` (in the parent's scene), or as a root of the active
  // scene (of the scene being built, inside a scene builder) when the parent is null.
  static GameObject& Create(std::string name, Handle<GameObject> parent = {});
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  HideFlags hideFlags = HideFlags::None;

  // Activation raises Awake/OnEnable or OnDisable on the components of every object whose
  // active-in-hierarchy state changes; deactivation also stops their behaviours' routines.
  void SetActive(bool active);
  bool ActiveSelf() const { return activeSelf_; }
  // Active itself and every ancestor active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }

  GameObject* Parent() const { return parent_; }
  // Moves the object under `parent` as its last child (null: a root of its scene). The object
  // and its subtree move to the parent's scene. Refused (logged) when parent is the object
  // itself or one of its descendants, and for an object being destroyed.
  void SetParent(Handle<GameObject> parent);
  GameObject& Root();
  const std::vector<GameObject*>& Children() const { return children_; }
  int SiblingIndex() const;
  // Clamped into the sibling range; siblings keep their order otherwise.
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingCount()) - 1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // A direct child by name, or a path "B/C" of children below this one; inactive included.
  GameObject* FindChild(std::string_view path) const;

  engine::Scene Scene() const;
  Handle<GameObject> GetHandle() const { return Handle<GameObject>(this); }
  // Destroy was called on it or an ancestor; it goes at the end of the frame.
  bool IsDestroying() const { return destroying_; }

  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *component;
    Attach(std::move(component));
    return added;
  }
  // The first component that is a T, or null.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
  }
  // On this object, else the nearest ancestor with one. Inactive objects are skipped unless
  // includeInactive.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
      if (!includeInactive && !o->activeInHierarchy_) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // On this object, else the first in its descendants, depth first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const GameObject* child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }
  std::vector<Component*> Components() const;

 private:
  friend struct Lifecycle;
  friend class Runtime;

  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> component);
  std::size_t SiblingCount() const;
  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    for (const GameObject* child : children_) child->CollectInChildren(found, includeInactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  int sceneHandle_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Destroys the object (with its children and components) or the component at step 9 of the
// frame: OnDisable, OnDestroy, then handles read null. Null is ignored; twice is harmless.
void Destroy(Object* object);
inline void Destroy(Object& object) {
  Destroy(&object);
}
// Moves a root object (and its subtree) to the persistent pseudo-scene so scene loads keep it.
// A component stands for its object. Refused with a warning for an object that has a parent.
void DontDestroyOnLoad(Object* object);
inline void DontDestroyOnLoad(Object& object) {
  DontDestroyOnLoad(&object);
}

// While one lives, Awake and OnEnable of what is created are held back until the outermost
// batch ends, then run in creation order (the scene builder runs inside one).
class CreationBatch {
 public:
  CreationBatch();
  ~CreationBatch();
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;
};

}  // namespace engine
