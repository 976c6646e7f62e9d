/*
 * Raises the lifecycle callbacks and frees destroyed objects. Three flags on each component
 * (awoken, enable notified, destroying) decide which callback is due, so the same request can
 * arrive twice without a callback running twice. Activation first settles the flags of a whole
 * subtree and then notifies; destruction likewise runs the callbacks of a whole batch before
 * freeing it. Callbacks may change the tree at any point, which is why ids are resolved again and
 * component lists are walked by index.
 */
#include <algorithm>

#include "engine/core/runtime_internal.h"

namespace engine {

void Lifecycle::Awaken(Component& c) {
  if (c.destroying_ || !c.gameObject_->activeInHierarchy_) return;
  Runtime::Impl& impl = Internals();
  if (impl.batchDepth > 0) {
    impl.pendingAwake.push_back(c.Id());
    return;
  }
  if (!c.awoken_) {
    c.awoken_ = true;
    Guard(c, "Awake", [&] { c.Awake(); });
  }
  // Enable checks everything afresh, because Awake may have deactivated the object, disabled the
  // component or destroyed it.
  Enable(c);
}

void Lifecycle::Enable(Component& c) {
  if (!c.awoken_ || c.enableNotified_ || c.destroying_) return;
  if (!c.gameObject_->activeInHierarchy_ || !c.SelfEnabled()) return;
  // Set before the call, so that an OnEnable which deactivates its own object still gets the
  // matching OnDisable.
  c.enableNotified_ = true;
  Guard(c, "OnEnable", [&] { c.OnEnable(); });
}

void Lifecycle::Disable(Component& c) {
  if (!c.enableNotified_) return;
  c.enableNotified_ = false;
  Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

void Lifecycle::CollectChanged(GameObject& object, bool parentActive,
                               std::vector<ObjectId>& changed) {
  bool now = object.activeSelf_ && parentActive;
  if (object.activeInHierarchy_ != now) {
    object.activeInHierarchy_ = now;
    // Added before its children are visited, which gives the parents-first order of the callbacks.
    changed.push_back(object.Id());
  }
  for (GameObject* child : object.children_) CollectChanged(*child, now, changed);
}

void Lifecycle::RefreshActivation(GameObject& root) {
  std::vector<ObjectId> changed;
  bool parentActive = root.parent_ == nullptr || root.parent_->activeInHierarchy_;
  CollectChanged(root, parentActive, changed);
  Runtime::Impl& impl = Internals();
  // Callbacks start only once every flag in the subtree is final, so none sees a half-updated
  // tree.
  for (ObjectId id : changed) {
    auto* object = static_cast<GameObject*>(impl.registry.Resolve(id));
    if (object == nullptr) continue;
    bool active = object->activeInHierarchy_;
    // Components added by a callback are handled by AddComponent itself.
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
      Component& c = *object->components_[i];
      // A callback has switched this object back; that nested call has already notified its
      // components, so going on would act on a stale state.
      if (object->activeInHierarchy_ != active) break;
      if (active) {
        Awaken(c);
      } else {
        Disable(c);
        if (auto* b = dynamic_cast<Behaviour*>(&c)) impl.scheduler.StopOwned(b->Id(), false);
      }
    }
  }
}

void Lifecycle::MarkDestroying(GameObject& object) {
  object.destroying_ = true;
  for (auto& c : object.components_) c->destroying_ = true;
  for (GameObject* child : object.children_) MarkDestroying(*child);
}

void Lifecycle::RunDestroyCallbacks(Object& object) {
  Runtime::Impl& impl = Internals();
  auto finish = [&impl](Component& c) {
    Disable(c);
    impl.scheduler.StopOwned(c.Id(), false);
    impl.scheduler.StopOwned(c.Id(), true);
    // Cleared so OnDestroy runs once even if the component is reached twice, as when a child and
    // then its parent are destroyed in the same frame.
    if (c.awoken_) {
      c.awoken_ = false;
      Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
  };
  if (auto* c = dynamic_cast<Component*>(&object)) {
    finish(*c);
    return;
  }
  auto& o = static_cast<GameObject&>(object);
  for (std::size_t i = 0; i < o.components_.size(); ++i) finish(*o.components_[i]);
  for (std::size_t i = 0; i < o.children_.size(); ++i) RunDestroyCallbacks(*o.children_[i]);
}

namespace {

void Unlist(Component* c, Runtime::Impl& impl) {
  // Nulled rather than erased, so positions hold for loops by index; FlushDestroys removes the
  // gaps at the end.
  std::replace(impl.components.begin(), impl.components.end(), c, static_cast<Component*>(nullptr));
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    std::replace(impl.behaviours.begin(), impl.behaviours.end(), b,
                 static_cast<Behaviour*>(nullptr));
  }
}

void UnlistTree(GameObject& o, std::vector<GameObject*>& tree, Runtime::Impl& impl) {
  tree.push_back(&o);
  for (Component* c : o.Components()) Unlist(c, impl);
  for (GameObject* child : o.Children()) UnlistTree(*child, tree, impl);
}

}  // namespace

void Lifecycle::Free(Object& object, Runtime::Impl& impl) {
  if (auto* c = dynamic_cast<Component*>(&object)) {
    Unlist(c, impl);
    auto& list = c->gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
    return;
  }
  auto& root = static_cast<GameObject&>(object);
  if (root.parent_ != nullptr) {
    auto& siblings = root.parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
    root.parent_ = nullptr;
  }
  // The whole tree is gathered before the first reset, because finding it means following child
  // pointers through objects that are about to go.
  std::vector<GameObject*> tree;
  UnlistTree(root, tree, impl);
  for (auto& owned : impl.objects) {
    if (owned && std::find(tree.begin(), tree.end(), owned.get()) != tree.end()) owned.reset();
  }
}

void Runtime::Impl::FlushDestroys() {
  // Destroying something in OnDestroy queues it for another round, so the loop runs until nothing
  // is left. The swap keeps such additions out of the batch being walked.
  while (!pendingDestroy.empty()) {
    std::vector<ObjectId> batch;
    batch.swap(pendingDestroy);
    for (ObjectId id : batch) {
      if (Object* o = registry.Resolve(id)) Lifecycle::RunDestroyCallbacks(*o);
    }
    for (ObjectId id : batch) {
      if (Object* o = registry.Resolve(id)) Lifecycle::Free(*o, *this);
    }
  }
  std::erase(objects, nullptr);
  std::erase(components, nullptr);
  std::erase(behaviours, nullptr);
}

void Runtime::Impl::DestroyEverything() {
  for (auto& o : objects) {
    // Roots are enough, as marking, callbacks and freeing all descend to the children; a root
    // already being destroyed was queued earlier.
    if (o && o->Parent() == nullptr && !o->IsDestroying()) {
      Lifecycle::MarkDestroying(*o);
      pendingDestroy.push_back(o->Id());
    }
  }
  FlushDestroys();
}

}  // namespace engine
