#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"
#include "engine/event.h"

namespace engine {

class Runtime;

// Makes a scene's objects; called at step 10 with the new scene active for object creation.
// Awake and OnEnable of what it makes run after it returns.
using SceneBuilder = std::function<void(Scene scene)>;

// The replaceable entry point every load passes through. Override Load to act before a load and
// call LoadBase to perform the ordinary one.
class SceneLoadEntry {
 public:
  virtual ~SceneLoadEntry() = default;
  // True when a load was queued. A load by name passes buildIndex -1, a load by index an empty
  // name. mustCompleteNextFrame is true for LoadScene, false for LoadSceneAsync; both happen at
  // step 10 of the frame.
  virtual bool Load(const std::string& name, int buildIndex, LoadSceneParameters parameters,
                    bool mustCompleteNextFrame) {
    return LoadBase(name, buildIndex, parameters, mustCompleteNextFrame);
  }

 protected:
  bool LoadBase(const std::string& name, int buildIndex, LoadSceneParameters parameters,
                bool mustCompleteNextFrame);
};

class SceneManager {
 public:
  explicit SceneManager(Runtime& runtime);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  static SceneManager& Current();

  // Returns the scene's build index (registration order); registering a name again replaces its
  // builder and keeps the index.
  int RegisterScene(std::string name, SceneBuilder builder);
  int SceneCountInBuildSettings() const { return static_cast<int>(registered_.size()); }

  // Requests a load through the entry point; it happens at step 10 of the current frame (or of
  // the next frame when asked outside one). An unknown name or index is refused with a log line.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  bool LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads an additive scene at step 10 (its objects go as with Destroy). The last loaded
  // scene can't be unloaded.
  bool UnloadScene(Scene scene);

  // Null restores the ordinary entry point.
  void SetLoadEntry(std::shared_ptr<SceneLoadEntry> entry);

  Scene GetActiveScene() const;
  // Objects created without a parent go to the active scene. False when the scene isn't loaded.
  bool SetActiveScene(Scene scene);
  int SceneCount() const { return static_cast<int>(loaded_.size()); }
  Scene GetSceneAt(int index) const;
  Scene GetSceneByName(std::string_view name) const;
  // The pseudo-scene of objects kept across loads.
  Scene PersistentScene() const { return persistent_; }
  bool IsLoadedHandle(int handle) const;
  // The scene with this handle as it is now (invalid when unloaded).
  Scene SceneByHandle(int handle) const;
  bool HasPendingLoad() const { return !pending_.empty(); }

  // After a scene was built: (scene, mode). Raised after activeSceneChanged for a single load.
  Event<Scene, LoadSceneMode> sceneLoaded;
  // (previous, next) when the active scene changes; previous may already be unloaded.
  Event<Scene, Scene> activeSceneChanged;
  Event<Scene> sceneUnloaded;

  // Step 10: performs the loads requested before the step began.
  void PerformPendingLoads();
  // Queues a load; the ordinary entry point's work.
  bool QueueLoad(const std::string& name, int buildIndex, LoadSceneParameters parameters);

 private:
  struct Registered {
    std::string name;
    SceneBuilder builder;
  };
  struct Pending {
    bool unload = false;
    int buildIndex = -1;
    Scene scene;
    LoadSceneParameters parameters;
  };

  bool RequestLoad(int buildIndex, LoadSceneMode mode, bool mustCompleteNextFrame);
  int IndexOf(std::string_view name) const;
  void Perform(const Pending& pending);
  void Unload(Scene scene);

  Runtime& runtime_;
  std::vector<Registered> registered_;
  std::vector<Scene> loaded_;
  std::vector<Pending> pending_;
  std::shared_ptr<SceneLoadEntry> entry_;
  Scene active_;
  Scene persistent_;
  int nextHandle_ = Scene::PERSISTENT_HANDLE + 1;
};

}  // namespace engine
