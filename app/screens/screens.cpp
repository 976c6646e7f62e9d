/*
 * Ties each scene name to the function that builds the scene, so that code elsewhere loads a scene
 * by name alone, as the profile's Statistics button does; a new scene needs its line here before
 * it can be loaded.
 */
#include "app/screens/screens.h"

#include <string>

#include "core/rules/common.h"

namespace screens {

void RegisterAll(engine::SceneManager& scenes) {
  scenes.RegisterScene(std::string(SCENE_SPLASH), BuildSplash);
  scenes.RegisterScene(std::string(Common::SCENE_MAIN), BuildMain);
  scenes.RegisterScene(std::string(Common::SCENE_SELECT), BuildSelect);
  scenes.RegisterScene(std::string(Common::SCENE_GAME), BuildGame);
  scenes.RegisterScene(std::string(Common::SCENE_HELP), BuildHelp);
  scenes.RegisterScene(std::string(Common::SCENE_PLAYERINFO), BuildPlayerInfo);
  scenes.RegisterScene(std::string(Common::SCENE_MULTIPLAYER), BuildMultiplayer);
  scenes.RegisterScene(std::string(Common::SCENE_STATISTICS), BuildStatistics);
}

}  // namespace screens
