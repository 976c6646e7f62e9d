#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

struct LoadSceneParameters {
  LoadSceneMode loadSceneMode = LoadSceneMode::Single;
};

// A loaded (or once loaded) scene, by value. The name and build index are kept in the value, so a
// scene that has been unloaded still names itself but reads as not valid.
class Scene {
 public:
  Scene() = default;
  Scene(int handle, std::string name, int buildIndex)
      : handle_(handle), name_(std::move(name)), buildIndex_(buildIndex) {}

  int GetHandle() const { return handle_; }
  const std::string& Name() const { return name_; }
  // The index it was registered with; -1 for the start-up scene and the persistent one.
  int BuildIndex() const { return buildIndex_; }
  // Loaded in the current Runtime (the persistent pseudo-scene counts).
  bool IsValid() const;
  bool IsLoaded() const { return IsValid(); }
  std::vector<GameObject*> GetRootGameObjects() const;

  bool operator==(const Scene& other) const { return handle_ == other.handle_; }

  // The handle of the pseudo-scene that keeps objects across loads (DontDestroyOnLoad).
  static constexpr int PERSISTENT_HANDLE = 1;

 private:
  int handle_ = 0;
  std::string name_;
  int buildIndex_ = -1;
};

}  // namespace engine
