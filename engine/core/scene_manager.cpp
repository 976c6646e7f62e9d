/*
 * Scene loads and unloads are queued when asked for and carried out later by PerformPendingLoads.
 * A load request passes through entry_, whose ordinary version comes back to QueueLoad on the
 * current Runtime's manager, where the name or index is checked. Perform then unloads what a
 * Single load replaces, gives the new scene a fresh handle, runs its builder and raises the
 * events. Scenes compare by handle alone, and the persistent one is kept outside loaded_.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/runtime_internal.h"
#include "engine/log.h"

namespace engine {

bool Scene::IsValid() const {
  Runtime* runtime = Runtime::CurrentOrNull();
  return handle_ != 0 && runtime != nullptr && runtime->Scenes().IsLoadedHandle(handle_);
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  if (!IsValid()) return roots;
  for (auto& o : Internals().objects) {
    if (o && o->Parent() == nullptr && Lifecycle::SceneOf(*o) == handle_) roots.push_back(o.get());
  }
  return roots;
}

bool SceneLoadEntry::LoadBase(const std::string& name, int buildIndex,
                              LoadSceneParameters parameters, bool) {
  return SceneManager::Current().QueueLoad(name, buildIndex, parameters);
}

SceneManager::SceneManager(Runtime& runtime)
    : runtime_(runtime),
      entry_(std::make_shared<SceneLoadEntry>()),
      persistent_(Scene::PERSISTENT_HANDLE, "DontDestroyOnLoad", -1) {
  // nextHandle_ starts at 2, so the start-up scene gets 2 and the first scene loaded gets 3.
  active_ = Scene(nextHandle_++, "Untitled", -1);
  loaded_.push_back(active_);
}

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Current() {
  return Runtime::Current().Scenes();
}

int SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
  int index = IndexOf(name);
  if (index >= 0) {
    // Replaced in place: a load already queued for this index runs the new builder, as Perform
    // reads the entry late.
    registered_[index].builder = std::move(builder);
    return index;
  }
  registered_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(registered_.size()) - 1;
}

int SceneManager::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < registered_.size(); ++i) {
    if (registered_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return entry_->Load(std::string(name), -1, {mode}, true);
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  return entry_->Load("", buildIndex, {mode}, true);
}

bool SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return entry_->Load(std::string(name), -1, {mode}, false);
}

bool SceneManager::QueueLoad(const std::string& name, int buildIndex,
                             LoadSceneParameters parameters) {
  // A non-negative index wins over the name. With -1 the name is looked up, and an unknown name
  // stays -1 and is refused below.
  int index = buildIndex >= 0 ? buildIndex : IndexOf(name);
  if (index < 0 || index >= static_cast<int>(registered_.size())) {
    Log::Error("Scene '" + name + "' (index " + std::to_string(buildIndex) +
               ") couldn't be loaded: it is not registered");
    return false;
  }
  Pending pending;
  pending.buildIndex = index;
  pending.parameters = parameters;
  pending_.push_back(std::move(pending));
  return true;
}

bool SceneManager::UnloadScene(Scene scene) {
  // Checked again in Perform, since requests queued earlier may change what is loaded. The rule
  // about the last scene is tested only there, so true here means queued, not unloaded.
  if (!scene.IsValid() || scene.GetHandle() == Scene::PERSISTENT_HANDLE) {
    Log::Error("UnloadScene: '" + scene.Name() + "' is not a loaded scene");
    return false;
  }
  Pending pending;
  pending.unload = true;
  pending.scene = scene;
  pending_.push_back(std::move(pending));
  return true;
}

void SceneManager::SetLoadEntry(std::shared_ptr<SceneLoadEntry> entry) {
  entry_ = entry ? std::move(entry) : std::make_shared<SceneLoadEntry>();
}

Scene SceneManager::GetActiveScene() const {
  return active_;
}

bool SceneManager::SetActiveScene(Scene scene) {
  auto it = std::find(loaded_.begin(), loaded_.end(), scene);
  if (it == loaded_.end()) return false;
  Scene previous = active_;
  // Takes the stored value, because the caller's copy matched by handle only. Choosing the scene
  // that is already active returns true without raising the event.
  active_ = *it;
  if (!(previous == active_)) activeSceneChanged.Raise(previous, active_);
  return true;
}

Scene SceneManager::GetSceneAt(int index) const {
  if (index < 0 || index >= static_cast<int>(loaded_.size())) return {};
  return loaded_[index];
}

Scene SceneManager::GetSceneByName(std::string_view name) const {
  for (const Scene& s : loaded_) {
    if (s.Name() == name) return s;
  }
  return {};
}

bool SceneManager::IsLoadedHandle(int handle) const {
  if (handle == Scene::PERSISTENT_HANDLE) return true;
  return std::any_of(loaded_.begin(), loaded_.end(),
                     [handle](const Scene& s) { return s.GetHandle() == handle; });
}

Scene SceneManager::SceneByHandle(int handle) const {
  if (handle == Scene::PERSISTENT_HANDLE) return persistent_;
  for (const Scene& s : loaded_) {
    if (s.GetHandle() == handle) return s;
  }
  return Scene(handle, "", -1);
}

void SceneManager::PerformPendingLoads() {
  std::vector<Pending> now;
  // Emptying the queue first means a request made by a builder or handler waits for the next call
  // and can't disturb the loop.
  now.swap(pending_);
  for (const Pending& p : now) Perform(p);
}

void SceneManager::Unload(Scene scene) {
  Runtime::Impl& impl = runtime_.Internals();
  // Destroys the scene's roots that aren't already going and tells whether there were any; false
  // ends the loop below.
  auto destroyRoots = [&impl, &scene] {
    bool any = false;
    for (auto& o : impl.objects) {
      if (o && o->Parent() == nullptr && !o->IsDestroying() &&
          Lifecycle::SceneOf(*o) == scene.GetHandle()) {
        Destroy(o.get());
        any = true;
      }
    }
    return any;
  };
  // What OnDestroy makes in the scene while it goes goes with it; a few passes at most, so an
  // object that remakes itself on destroy can't hold the load forever.
  constexpr int PASSES = 8;
  for (int pass = 1; destroyRoots(); ++pass) {
    impl.FlushDestroys();
    if (pass == PASSES) {
      Log::Error("Scene '" + scene.Name() + "': objects its OnDestroy keeps making are left");
      break;
    }
  }
  // Erased only after the flushes, so the scene still reads as loaded in OnDestroy but not in
  // sceneUnloaded handlers.
  std::erase(loaded_, scene);
  sceneUnloaded.Raise(scene);
}

void SceneManager::Perform(const Pending& pending) {
  if (pending.unload) {
    // Of two queued unloads of one scene, the second ends here because its handle is no longer
    // loaded.
    if (loaded_.size() <= 1 || !pending.scene.IsValid()) {
      Log::Error("UnloadScene: '" + pending.scene.Name() + "' can't be unloaded");
      return;
    }
    Unload(pending.scene);
    // Done after the unload, so front() is the oldest scene that remains.
    if (active_ == pending.scene) SetActiveScene(loaded_.front());
    return;
  }
  // A copy: unload handlers and the builder itself may register scenes, moving registered_.
  Registered registered = registered_[pending.buildIndex];
  LoadSceneMode mode = pending.parameters.loadSceneMode;
  Scene previous = active_;
  if (mode == LoadSceneMode::Single) {
    // Unload erases from loaded_, so the loop walks a copy.
    std::vector<Scene> old = loaded_;
    for (const Scene& s : old) Unload(s);
  }
  Scene scene(nextHandle_++, registered.name, pending.buildIndex);
  loaded_.push_back(scene);
  if (mode == LoadSceneMode::Single) active_ = scene;

  Runtime::Impl& impl = runtime_.Internals();
  {
    CreationBatch batch;
    impl.creationScene = scene.GetHandle();
    // A builder that throws a std::exception leaves its scene loaded with whatever it had made,
    // and the events below are still raised.
    try {
      if (registered.builder) registered.builder(scene);
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
    // Cleared while the batch is still open, so only what the builder itself creates is directed
    // by this handle.
    impl.creationScene = 0;
  }
  if (mode == LoadSceneMode::Single) activeSceneChanged.Raise(previous, scene);
  sceneLoaded.Raise(scene, mode);
}

}  // namespace engine
