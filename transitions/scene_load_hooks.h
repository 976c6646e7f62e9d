#pragma once

#include <string>

#include "engine/core/scene.h"
#include "engine/event.h"

// The moment before any scene load, for whoever must act on the screen being left.
class SceneLoadHooks {
 public:
  // (name, build index, load parameters, mustCompleteNextFrame) as the load was asked for.
  static engine::Event<const std::string&, int, engine::LoadSceneParameters, bool>& BeforeLoad();

  // Raises BeforeLoad; a handler's error is logged and the load goes on.
  static void Invoke(const std::string& name, int index, engine::LoadSceneParameters p,
                     bool mustCompleteNextFrame);
};
