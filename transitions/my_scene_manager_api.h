#pragma once

#include <string>

#include "engine/core/scene_manager.h"

// The scene loader's entry point as the game installs it: every load, from whichever screen,
// raises SceneLoadHooks::BeforeLoad first and then loads as usual.
class MySceneManagerAPI final : public engine::SceneLoadEntry {
 public:
  // Installs one on the current scene manager; done once, before the first scene.
  static void Install();

  bool Load(const std::string& name, int buildIndex, engine::LoadSceneParameters parameters,
            bool mustCompleteNextFrame) override;
};
