/*
 * Sets up the shared session for the mode a button picked, then asks for the next scene. Practice
 * does all of this in one go. Training and the daily round ask a service for their games and
 * finish in a callback, which may run before the request returns or some time later; in the later
 * case the buttons are disabled and the spinner turns until the answer comes. The two multiplayer
 * modes prepare no games here and go to the "Multiplayer" scene.
 */
#include "core/play_starter.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/daily_round.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/daily_service.h"
#include "services/gpg_manager.h"
#include "services/ranked_round.h"
#include "shell/click.h"

void PlayStarter::Start() {
  // Each handle may be unset or its object gone, hence the test on every Get().
  if (engine::GameObject* shown = spinner.Get()) shown->SetActive(false);
  if (engine::GameObject* shown = thinking.Get()) shown->SetActive(false);
  SetButtonsEnabled(true);
  MultiplayerManager::Instance().matchMakingStarted = false;
  // Common's values outlive scenes, so a request to skip the ripple would otherwise stay on for
  // later screens.
  Common::skipRipple = false;
}

void PlayStarter::Update() {
  engine::GameObject* shown = spinner.Get();
  if (shown == nullptr || !shown->ActiveInHierarchy()) return;
  if (auto* rect = shown->GetComponent<engine::ui::RectTransform>()) {
    // Angles grow counter-clockwise: clockwise is down.
    rect->layout.rotation -= spinSpeed * engine::Time::Current().unscaledDeltaTime;
  }
}

void PlayStarter::StarTrainGame() {
  ::PlayClick();
  GameManager& session = GameManager::Instance();
  session.GameType = TYPE_OF_GAME::TRAIN;
  RankedRound::Clear();
  DailyRound::Clear();
  // A shared games service deals a ranked round; without one (or when it can't be reached)
  // the round is the level's own list, shuffled, and unranked. The buttons wait meanwhile.
  auto answered = std::make_shared<bool>(false);
  // The answer can come after this component is destroyed, so the callback holds a handle rather
  // than this.
  engine::Handle<engine::Component> self = GetHandle();
  GPGManager::Instance().DealRankedRound(
      session.level, [self, answered](std::optional<RankedDeal> deal) {
        *answered = true;
        // If the component has gone, the deal is dropped: no session change and no scene load over
        // whatever the player opened meanwhile.
        if (!self.Get()) return;
        GameManager& session = GameManager::Instance();
        if (deal) {
          // The games are copied out first, because the deal itself is moved into RankedRound
          // below.
          std::vector<TokenList> games(deal->games.begin(), deal->games.end());
          session.SetGames(MakeGameList(games));
          RankedRound::Begin(std::move(*deal));
        } else {
          session.LoadGames(session.level, true);
        }
        MultiplayerManager::Instance().CreateFooMatch();
        engine::SceneManager::Current().LoadScene(Common::SCENE_GAME);
      });
  // True when the callback already ran inside the request; the scene load is then asked for and
  // there is nothing to wait for. The flag is shared because a late callback writes to it after
  // this function has returned.
  if (*answered) return;
  SetButtonsEnabled(false);
  if (engine::GameObject* shown = spinner.Get()) shown->SetActive(true);
}

void PlayStarter::StartPracticeGame() {
  ::PlayClick();
  GameManager& session = GameManager::Instance();
  session.GameType = TYPE_OF_GAME::PRACTICE;
  RankedRound::Clear();
  DailyRound::Clear();
  session.LoadGames(session.level, true);
  MultiplayerManager::Instance().CreateFooMatch();
  engine::SceneManager::Current().LoadScene(Common::SCENE_GAME);
}

void PlayStarter::StartDailyGame() {
  ::PlayClick();
  GameManager& session = GameManager::Instance();
  session.GameType = TYPE_OF_GAME::DAILY;
  RankedRound::Clear();
  DailyRound::Clear();
  // The buttons wait while a shared service deals; a local deal answers at once.
  auto answered = std::make_shared<bool>(false);
  engine::Handle<PlayStarter> self = HandleAs<PlayStarter>();
  DailyService::Current().Deal(
      session.level, DailyService::Today(), [self, answered](DailyDeal deal) {
        *answered = true;
        PlayStarter* starter = self.Get();
        if (starter == nullptr) return;
        if (deal.games.empty()) {
          Logger::LogError("PlayStarter: the day's round has no games at level " +
                           std::to_string(deal.level));
          // A late answer finds the buttons disabled and the spinner on, so both are put back to
          // let the player choose again. No scene is loaded on this path.
          starter->SetButtonsEnabled(true);
          if (engine::GameObject* shown = starter->spinner.Get()) shown->SetActive(false);
          return;
        }
        GameManager::Instance().SetGames(MakeGameList(deal.games));
        // A ranked day's round is checked by the service as a ranked round is.
        if (deal.ranked && !deal.practice)
          RankedRound::Begin(RankedDeal{deal.round, deal.games, deal.durationSeconds});
        // Moved last, since the game list and the ranked round above are both built from the
        // deal's fields.
        DailyRound::Begin(std::move(deal));
        MultiplayerManager::Instance().CreateFooMatch();
        engine::SceneManager::Current().LoadScene(Common::SCENE_GAME);
      });
  if (*answered) return;
  SetButtonsEnabled(false);
  if (engine::GameObject* shown = spinner.Get()) shown->SetActive(true);
}

void PlayStarter::StartMatchGame() {
  ::PlayClick();
  RankedRound::Clear();
  GameManager::Instance().GameType = TYPE_OF_GAME::MATCH;
  GameManager::Renew();
  engine::SceneManager::Current().LoadScene(Common::SCENE_MULTIPLAYER);
}

void PlayStarter::Start1vs1Game() {
  ::PlayClick();
  RankedRound::Clear();
  GameManager::Instance().GameType = TYPE_OF_GAME::VS1;
  GameManager::Renew();
  engine::SceneManager::Current().LoadScene(Common::SCENE_MULTIPLAYER);
}

// Inside the class this name hides the free function, so the call needs the leading ::, without
// which it would call itself endlessly.
void PlayStarter::PlayClick() {
  ::PlayClick();
}

void PlayStarter::SetButtonsEnabled(bool enabled) {
  engine::GameObject* holder = UIButtonsPlay.Get();
  if (holder == nullptr) return;
  for (auto* button : holder->GetComponentsInChildren<engine::ui::Button>(true)) {
    button->SetInteractable(enabled);
  }
}
