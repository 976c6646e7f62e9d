/*
 * Puts an event in front of the engine's scene loading. Once Install has registered the load
 * entry, a load that reaches it raises BeforeLoad and then goes on to the base load with the same
 * arguments.
 */
#include "transitions/scene_load_hooks.h"

#include <exception>
#include <memory>

#include "engine/log.h"
#include "transitions/my_scene_manager_api.h"

engine::Event<const std::string&, int, engine::LoadSceneParameters, bool>&
SceneLoadHooks::BeforeLoad() {
  // Built on first use, so subscribing does not depend on the order in which static objects are
  // initialised.
  static engine::Event<const std::string&, int, engine::LoadSceneParameters, bool> event;
  return event;
}

void SceneLoadHooks::Invoke(const std::string& name, int index, engine::LoadSceneParameters p,
                            bool mustCompleteNextFrame) {
  if (BeforeLoad().Count() == 0) return;
  try {
    BeforeLoad().Raise(name, index, p, mustCompleteNextFrame);
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("SceneLoadHooks.BeforeLoad handler failed: ") + error.what());
  } catch (...) {
    // Takes whatever is not a std::exception, so nothing a handler throws can reach Load and keep
    // LoadBase from running.
    engine::Log::Error("SceneLoadHooks.BeforeLoad handler failed with an unknown error");
  }
}

void MySceneManagerAPI::Install() {
  engine::SceneManager::Current().SetLoadEntry(std::make_shared<MySceneManagerAPI>());
}

bool MySceneManagerAPI::Load(const std::string& name, int buildIndex,
                             engine::LoadSceneParameters parameters, bool mustCompleteNextFrame) {
  SceneLoadHooks::Invoke(name, buildIndex, parameters, mustCompleteNextFrame);
  return LoadBase(name, buildIndex, parameters, mustCompleteNextFrame);
}
