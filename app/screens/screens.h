#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/scene_manager.h"

// The game's scenes. The splash comes first and holds the managers that live across scenes.
namespace screens {

inline constexpr std::string_view SCENE_SPLASH = "Splash";

void RegisterAll(engine::SceneManager& scenes);
// Where matches meet: the tallino-server the matchmaking screen's sessions go to, for the whole
// run. Unless set, each matchmaking screen takes the remote configuration's "sessionServer"
// (HOST:PORT), else 127.0.0.1:7777.
void SetMatchServer(std::string host, std::uint16_t port);

void BuildSplash(engine::Scene scene);
void BuildMain(engine::Scene scene);
void BuildSelect(engine::Scene scene);
void BuildGame(engine::Scene scene);
void BuildHelp(engine::Scene scene);
void BuildPlayerInfo(engine::Scene scene);
void BuildMultiplayer(engine::Scene scene);
void BuildStatistics(engine::Scene scene);

}  // namespace screens
