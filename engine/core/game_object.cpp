/*
 * Builds and rearranges the tree of game objects and queues what is to be destroyed. The Runtime's
 * object list owns each object, while parent and child links are plain pointers that must be
 * changed on both sides together. Changes of activity go through Lifecycle, which raises the
 * callbacks. Destroy only marks and queues; the memory goes in a later destroy pass. A
 * CreationBatch holds Awake back through a shared depth counter and a list of waiting ids.
 */
#include <algorithm>
#include <string>

#include "engine/core/runtime_internal.h"
#include "engine/log.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

Component::~Component() = default;

GameObject& GameObject::Create(std::string name, Handle<GameObject> parent) {
  Runtime& runtime = Runtime::Current();
  Runtime::Impl& impl = runtime.Internals();
  auto* object = new GameObject(std::move(name));
  impl.objects.emplace_back(object);
  GameObject* parentObject = parent.Get();
  if (parentObject != nullptr) {
    object->parent_ = parentObject;
    object->sceneHandle_ = parentObject->sceneHandle_;
    // Set without raising callbacks, as a new object has no components yet.
    object->activeInHierarchy_ = parentObject->activeInHierarchy_;
    parentObject->children_.push_back(object);
  } else {
    object->sceneHandle_ = impl.creationScene != 0 ? impl.creationScene
                                                   : runtime.Scenes().GetActiveScene().GetHandle();
  }
  return *object;
}

// The component is linked and listed before Awaken, because on an active object Awake can run
// inside this call and may look up its neighbours or itself. On an object being destroyed it is
// marked as well, so that it is never awoken.
void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  Runtime::Impl& impl = Internals();
  impl.components.push_back(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) impl.behaviours.push_back(b);
  if (destroying_) Lifecycle::MarkDestroying(*c);
  Lifecycle::Awaken(*c);
}

std::vector<Component*> GameObject::Components() const {
  std::vector<Component*> all;
  all.reserve(components_.size());
  for (const auto& c : components_) all.push_back(c.get());
  return all;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Lifecycle::RefreshActivation(*this);
}

namespace {
// The setter is passed in because sceneHandle_ is private to GameObject and out of this helper's
// reach.
void SetSceneOfTree(GameObject& object, int handle, void (*set)(GameObject&, int)) {
  set(object, handle);
  for (GameObject* child : object.Children()) SetSceneOfTree(*child, handle, set);
}
}  // namespace

void GameObject::SetParent(Handle<GameObject> parent) {
  GameObject* target = parent.Get();
  // Its tree is being taken apart at the end of the frame; leaving it would skip a sibling's
  // callbacks and keep the object alive for good.
  if (destroying_) {
    Log::Error("SetParent refused: '" + name_ + "' is being destroyed");
    return;
  }
  // Walks up from the new parent: meeting this object on the way means the move would close a
  // loop, and walks such as Root would never end.
  for (GameObject* p = target; p != nullptr; p = p->parent_) {
    if (p == this) {
      Log::Error("SetParent refused: '" + target->name_ + "' is '" + name_ + "' or below it");
      return;
    }
  }
  if (target == parent_) {
    if (target != nullptr) SetAsLastSibling();
    return;
  }
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  parent_ = target;
  if (target != nullptr) {
    target->children_.push_back(this);
    SetSceneOfTree(*this, target->sceneHandle_, [](GameObject& o, int h) { o.sceneHandle_ = h; });
  }
  // Must follow the relinking, since it reads the active state of the new parent.
  Lifecycle::RefreshActivation(*this);
}

GameObject& GameObject::Root() {
  GameObject* o = this;
  while (o->parent_ != nullptr) o = o->parent_;
  return *o;
}

std::size_t GameObject::SiblingCount() const {
  return parent_ != nullptr ? parent_->children_.size() : 1;
}

int GameObject::SiblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void GameObject::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  // Taken out first, so the clamp uses the count without it: among A, B, C, moving A to 5 clamps
  // to 2 and gives B, C, A.
  siblings.erase(siblings.begin() + SiblingIndex());
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

// For "B/C" the first round finds B and leaves "C", the second finds C below it. Each round
// settles on the first child of that name.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto it = std::find_if(at->children_.begin(), at->children_.end(),
                           [part](const GameObject* c) { return c->name_ == part; });
    if (it == at->children_.end()) return nullptr;
    at = *it;
  }
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

engine::Scene GameObject::Scene() const {
  return Runtime::Current().Scenes().SceneByHandle(sceneHandle_);
}

void Destroy(Object* object) {
  if (object == nullptr) return;
  Runtime::Impl& impl = Internals();
  if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->IsDestroying()) return;
    Lifecycle::MarkDestroying(*c);
  } else {
    auto* o = static_cast<GameObject*>(object);
    if (o->IsDestroying()) return;
    Lifecycle::MarkDestroying(*o);
  }
  // Queued by id, which can be resolved again later, where a pointer could dangle.
  impl.pendingDestroy.push_back(object->Id());
}

void DontDestroyOnLoad(Object* object) {
  if (object == nullptr) return;
  GameObject* o = dynamic_cast<GameObject*>(object);
  if (auto* c = dynamic_cast<Component*>(object)) o = &c->gameObject();
  if (o == nullptr) return;
  if (o->Parent() != nullptr) {
    Log::Warning("DontDestroyOnLoad only works for root objects: '" + o->Name() + "' has a parent");
    return;
  }
  SetSceneOfTree(*o, Scene::PERSISTENT_HANDLE,
                 [](GameObject& g, int h) { Lifecycle::SetScene(g, h); });
}

CreationBatch::CreationBatch() {
  ++Internals().batchDepth;
}

CreationBatch::~CreationBatch() {
  Runtime::Impl& impl = Internals();
  if (--impl.batchDepth > 0) return;
  // Awake may create more objects; those are awoken at once, batch over.
  std::vector<ObjectId> pending;
  // The depth is 0 by now, so Awaken raises the callbacks instead of queueing again. An id listed
  // twice is harmless, as the component's flags stop a second Awake or OnEnable.
  pending.swap(impl.pendingAwake);
  for (ObjectId id : pending) {
    if (auto* c = dynamic_cast<Component*>(impl.registry.Resolve(id))) Lifecycle::Awaken(*c);
  }
}

}  // namespace engine
