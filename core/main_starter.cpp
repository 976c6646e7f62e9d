/*
 * Runs the main menu: a routine shows the banner and signs in, Update matches the sign-in objects
 * to the login state, and the buttons load scenes or call the games service. The chosen level
 * travels to the next scene in the GameManager session. StartGame reads it from the toggles and
 * ends in startGame, which the fixed level buttons call directly.
 */
#include "core/main_starter.h"

#include <array>
#include <string>

#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/toggle.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/ad_manager.h"
#include "services/auth_manager.h"
#include "services/gpg_manager.h"
#include "shell/click.h"
#include "shell/level_preload_script.h"

void MainStarter::Start() {
  StartRoutine(Opening());
}

engine::Routine MainStarter::Opening() {
  if (AdManager* ads = AdManager::Instance()) ads->ShowBanner();
  // A failure here ends the routine and is logged; the menu stays usable.
  co_await AuthManager::Instance().Initialize();
  // Reached only after Initialize has completed; if it throws, the flag keeps its value.
  MultiplayerManager::Instance().matchMakingStarted = false;
}

void MainStarter::Update() {
  // Asked every frame, so a sign-in or sign-out at any moment swaps the two objects without an
  // event.
  bool signedIn = GPGManager::Instance().IsLoggedIn();
  if (engine::GameObject* shown = gpgLogged.Get()) shown->SetActive(signedIn);
  if (engine::GameObject* shown = gpgLogin.Get()) shown->SetActive(!signedIn);
}

void MainStarter::startGame(int level) {
  ::PlayClick();
  Logger::Log("StartGame");
  // Set before the scene loads, because scripts there read the level from the session.
  GameManager::Instance().level = level;
  Logger::Log("StartGame level " + std::to_string(level));
  engine::SceneManager::Current().LoadScene(Common::SCENE_SELECT);
}

void MainStarter::StartGame() {
  ::PlayClick();
  Logger::Log("StartGame");
  GameManager& session = GameManager::Instance();
  if (auto* preload = engine::FindObjectOfType<LevelPreloadScript>(true)) {
    // The position in the array is the level number, so the order here must stay 0, 1, 2.
    const std::array<engine::Handle<engine::GameObject>*, 3> levels{
        &preload->Level0, &preload->Level1, &preload->Level2};
    for (int level = 0; level < 3; ++level) {
      engine::GameObject* holder = levels[static_cast<std::size_t>(level)]->Get();
      auto* toggle =
          holder != nullptr ? holder->GetComponentInChildren<engine::ui::Toggle>(true) : nullptr;
      // There is no break: with toggles 0 and 2 on, the level ends as 2. With none on, or no
      // preload object, the session keeps the level it had.
      if (toggle != nullptr && toggle->isOn()) session.level = level;
    }
  }
  Logger::Log("StartGame level " + std::to_string(session.level));
  startGame(session.level);
}

void MainStarter::StartHelp() {
  ::PlayClick();
  engine::SceneManager::Current().LoadScene(Common::SCENE_HELP);
}

// The leading :: in the body picks the free function; without it this method would call itself
// without end.
void MainStarter::PlayClick() {
  ::PlayClick();
}

void MainStarter::Login() {
  Logger::Log("MainStarter.Login");
  ::PlayClick();
  GPGManager::Instance().AutoLogin();
}

void MainStarter::ManualLogin() {
  Logger::Log("MainStarter.ManualLogin");
  ::PlayClick();
  GPGManager::Instance().ManualLogin();
}

void MainStarter::ShowLeaderboards() {
  Logger::Log("MainStarter.ShowLeaderboards");
  ::PlayClick();
  GPGManager::Instance().ShowLeaderboards();
}

void MainStarter::ShowAchievements() {
  Logger::Log("MainStarter.ShowAchievements");
  ::PlayClick();
  GPGManager::Instance().ShowAchievements();
}
