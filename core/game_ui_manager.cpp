/*
 * Runs the play screen: it sets the clock and the tile layout for the level, deals the current
 * game onto the tiles and collects the tiles taken into GameManager's solution. A tap travels from
 * the tile's OnTaken to the session, and the session's change event brings the solution back to be
 * drawn. playerGameCounter picks the game from the session's list, and running past its end closes
 * the round. Before a new deal the tiles are released, since dealing may change which of them take
 * part.
 */
#include "core/game_ui_manager.h"

#include <algorithm>
#include <string>

#include "content/remote_config_service.h"
#include "core/post_it.h"
#include "core/rules/common.h"
#include "core/rules/errors.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/round_rules.h"
#include "core/timer.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/ad_manager.h"
#include "services/ranked_round.h"
#include "shell/click.h"

namespace {

constexpr int EQUAL = ToToken(OPERATOR::EQUAL);

// Which of the ten tiles take part, by the number of tokens shown.
constexpr std::array<bool, GameUIManager::TILE_COUNT> LAYOUT_6{false, true, true, true, false,
                                                               false, true, true, true, false};
// Eight tokens leave out the places with index 4 and 5.
constexpr std::array<bool, GameUIManager::TILE_COUNT> LAYOUT_8{true,  true, true, true, false,
                                                               false, true, true, true, true};
constexpr std::array<bool, GameUIManager::TILE_COUNT> LAYOUT_10{true, true, true, true, true,
                                                                true, true, true, true, true};

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* live = object.Get()) live->SetActive(shown);
}

}  // namespace

void GameUIManager::Awake() {
  if (AdManager* ads = AdManager::Instance()) ads->HideBanner();
}

void GameUIManager::Start() {
  MultiplayerManager::Instance().matchMakingStarted = false;
  Subscribe();
  int level = GameManager::Instance().level;
  // Counts tiles, not tokens of the equation: the "=" has no tile, so a level 0 game such as 3 + 4
  // - 2 = 5 has seven tokens and six tiles.
  int tiles = level == 2 ? 10 : level == 1 ? 8 : 6;
  const char* key = level == 2   ? "Level2_duration"
                    : level == 1 ? "Level1_duration"
                                 : "Level0_duration";
  // A ranked round lasts as long as the service dealt it for.
  int seconds =
      RankedRound::DurationSeconds().value_or(RemoteConfigService::Instance().GetInt(key, 0));
  if (::Timer* timer = Timer.Get()) {
    if (RoundRules::Current().timed) {
      timer->LoadTimer(seconds);
    } else {
      timer->LoadUntimed(seconds);
    }
    // Read after loading, so it holds the value this round's clock starts from.
    answerFrom_ = timer->timer;
  }
  // Sets the level's layout even if no game can be dealt, or if the first game has a size without
  // a layout of its own.
  ApplyLayout(tiles);
  // Subscribed before the first deal, so a change raised by the reset in ReloadCurrentGame already
  // reaches the solution line.
  subscriptions_.push_back(GameManager::Instance().OnSolutionChanged.Subscribe(
      [this](GameManager&) { OnSolutionChanged(); }));
  ReloadCurrentGame();
  Show(DialogBoxExit, false);
  Show(BackTimeout, false);
}

void GameUIManager::Subscribe() {
  for (const auto& handle : PostIts) {
    if (PostIt* tile = handle.Get()) {
      subscriptions_.push_back(tile->OnTaken.Subscribe([this](int value) { OnTaken(value); }));
    }
  }
  if (::Timer* timer = Timer.Get()) {
    subscriptions_.push_back(timer->OnTimeout.Subscribe([this](::Timer&) { OnTimeout(); }));
  }
}

void GameUIManager::ApplyLayout(int tokens) {
  const std::array<bool, TILE_COUNT>* layout = tokens == 6    ? &LAYOUT_6
                                               : tokens == 8  ? &LAYOUT_8
                                               : tokens == 10 ? &LAYOUT_10
                                                              : nullptr;
  // Sizes other than 6, 8 and 10 leave the tiles enabled as they are.
  if (layout == nullptr) return;
  for (std::size_t i = 0; i < PostIts.size(); ++i) {
    if (PostIt* tile = PostIts[i].Get()) tile->SetIsEnabled((*layout)[i]);
  }
}

// Works on the stored game itself, not on a copy: the list is reshuffled at every deal and loses
// its "=" at the first. A later reload therefore finds none to erase, which is why the result of
// find is tested. For 3 + 4 - 2 = 5 six values remain, and they go to the tiles with index 1, 2,
// 3, 6, 7 and 8.
void GameUIManager::LoadValues(TokenList& values) {
  Common::ShuffleArray(values);
  auto equal = std::find(values.begin(), values.end(), EQUAL);
  if (equal != values.end()) values.erase(equal);
  ApplyLayout(static_cast<int>(values.size()));
  // A game of another size keeps the earlier layout: give out only the tokens there are.
  std::size_t next = 0;
  for (const auto& handle : PostIts) {
    PostIt* tile = handle.Get();
    if (tile == nullptr || !tile->isEnabled() || next >= values.size()) continue;
    tile->SetValueNumeric(values[next++]);
  }
}

// Reaches only the tiles enabled now, so it has to run before LoadValues switches the layout; a
// taken tile that drops out would otherwise stay taken.
void GameUIManager::ReleaseTiles() {
  for (const auto& handle : PostIts) {
    PostIt* tile = handle.Get();
    if (tile != nullptr && tile->isEnabled()) tile->ResetIsTakenSilent();
  }
}

// More than a query: when there is no game to play it also ends the round, once. A missing list, a
// counter out of range and an empty entry all count as no game, so callers may dereference the
// game after true and must stop after false.
bool GameUIManager::HasCurrentGame() {
  const GameListPtr& games = GameManager::Instance().Games();
  if (games && playerGameCounter >= 0 && playerGameCounter < static_cast<int>(games->size()) &&
      (*games)[static_cast<std::size_t>(playerGameCounter)]) {
    return true;
  }
  // The player solved every game of the list: the round ends as at the time-out.
  if (!roundEnded_) {
    Logger::Log("GameUIManager: no game left, the round ends");
    EndRound();
  }
  return false;
}

void GameUIManager::EndRound() {
  if (::Timer* timer = Timer.Get(); timer != nullptr && !timer->timeout) {
    timer->EndRound();  // raises OnTimeout, which ends the round here
  }
  // Covers a screen without a timer and a timer that had already run out. The flag is read again
  // here because the timer's event may just have ended the round.
  if (!roundEnded_) OnTimeout();
}

// Also clears the solution, and does so before looking for a game, so no old tokens remain when
// the list is used up.
void GameUIManager::ReloadCurrentGame() {
  ReleaseTiles();
  GameManager::Instance().ResetSolution();
  if (!HasCurrentGame()) return;
  LoadValues(*(*GameManager::Instance().Games())[static_cast<std::size_t>(playerGameCounter)]);
}

void GameUIManager::ReloadGameFromUI() {
  PlayClick();
  ReloadCurrentGame();
}

// Deals whatever playerGameCounter points at; moving the counter on and clearing the solution are
// left to the caller.
void GameUIManager::LoadNextGame() {
  ReleaseTiles();
  if (!HasCurrentGame()) return;
  LoadValues(*(*GameManager::Instance().Games())[static_cast<std::size_t>(playerGameCounter)]);
}

int GameUIManager::ItemRemaining() const {
  int left = 0;
  for (const auto& handle : PostIts) {
    PostIt* tile = handle.Get();
    if (tile != nullptr && tile->isEnabled() && !tile->isTaken()) ++left;
  }
  return left;
}

// Taken and locked tiles are passed over, so a result can be tapped next. If two tiles show the
// same text, the first in PostIts order is returned.
PostIt* GameUIManager::FindTile(std::string_view text) const {
  for (const auto& handle : PostIts) {
    PostIt* tile = handle.Get();
    if (tile != nullptr && tile->isEnabled() && !tile->isTaken() && !tile->isLocked() &&
        tile->valueString() == text) {
      return tile;
    }
  }
  return nullptr;
}

// Compares by sign, so a tile's text must match what ConvertItem gives: division is found as ":",
// not "/".
PostIt* GameUIManager::FindTile(int token) const {
  return FindTile(Common::ConvertItem(token));
}

// Includes the tiles already taken, so the list is the whole game without its "=", in screen
// order.
TokenList GameUIManager::TilesOnScreen() const {
  TokenList tokens;
  for (const auto& handle : PostIts) {
    PostIt* tile = handle.Get();
    if (tile != nullptr && tile->isEnabled()) tokens.push_back(tile->valueNumeric());
  }
  return tokens;
}

void GameUIManager::OnTaken(int value) {
  GameManager& session = GameManager::Instance();
  session.AddSolutionItem(value);
  // Counted after the token is added, and the tile must already report itself as taken. With six
  // tiles the fifth tap leaves 1, so the "=" goes in by itself before the result; the sixth leaves
  // 0 and the solution is checked.
  int left = ItemRemaining();
  if (left == 1) {
    session.AddSolutionItem(EQUAL);
  } else if (left == 0) {
    CheckSolution();
  }
}

void GameUIManager::OnSolutionChanged() {
  engine::ui::Text* line = Solution.Get();
  if (line == nullptr) return;
  // Rebuilt from the whole solution each time, so a reset empties the line with no special case.
  std::string shown;
  if (const auto& solution = GameManager::Instance().solution) {
    for (int token : *solution) shown += Common::DisplayItem(token);
  }
  line->SetText(shown);
}

void GameUIManager::OnApplicationPause(bool paused) {
  if (!paused) return;
  engine::Log::Info("GameUIManager: Paused application");
  HandleGameInterruption();
}

void GameUIManager::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) return;
  engine::Log::Info("GameUIManager: Lost focus");
  HandleGameInterruption();
}

// Leaving the app gives up the round rather than pausing it. The flag is not cleared here, so
// later interruptions on this screen are ignored.
void GameUIManager::HandleGameInterruption() {
  // Pause and focus loss often come together: one scene change is enough.
  if (leaving_) return;
  leaving_ = true;
  // The first game is no round of a level: it leaves to "Main", and comes again next start.
  bool coached = RoundRules::Current().coached;
  engine::SceneManager::Current().LoadScene(coached ? Common::SCENE_MAIN : Common::SCENE_SELECT);
}
