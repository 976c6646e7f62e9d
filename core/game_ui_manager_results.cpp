// The play screen's answers and round end: right and wrong solutions, the time-out, the
// interstitial step and the solution list.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "core/daily_round.h"
#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/common.h"
#include "core/rules/errors.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/round_rules.h"
#include "core/rules/round_score.h"
#include "core/scroll_view_smoothed.h"
#include "core/solution_list_script.h"
#include "core/stars_script.h"
#include "core/timeout_text.h"
#include "core/timer.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/nexa_connector.h"
#include "services/ad_manager.h"
#include "services/gpg_manager.h"
#include "services/ranked_round.h"
#include "shell/click.h"

namespace {

constexpr engine::Color GREEN{0, 1, 0, 1};
constexpr engine::Color RED{1, 0, 0, 1};

MultiplayerMatch* CurrentMatch() {
  return MultiplayerManager::Instance().Match.get();
}

}  // namespace

void GameUIManager::CheckSolution() {
  engine::ui::Text* effect = SolutionEffect.Get();
  engine::ui::Text* line = Solution.Get();
  if (effect != nullptr && line != nullptr) effect->SetText(line->GetText());
  GameManager& session = GameManager::Instance();
  // The tiles as tapped, for a ranked round's result: the check takes the last two away.
  const TokenList tapped = session.solution.value_or(TokenList{});
  if (session.CheckSolution()) {
    // Recorded first: the last game solved ends the round inside SolutionRight.
    RankedRound::Right(tapped, TenthsLeft());
    SolutionRight();
  } else {
    SolutionWrong();
  }
  GameManager::Instance().ResetSolution();
}

void GameUIManager::SolutionRight() {
  int score = 0;
  if (::Timer* timer = Timer.Get()) {
    score = timer->GetSplitTimeScore();
    // The time of this answer alone: from the previous right answer, or the round's start.
    roundStats.Solved((answerFrom_ - timer->timer) / 1000.0f);
    answerFrom_ = timer->timer;
  }
  Logger::Log("GameUIManager: SolutionRight adding score of " + std::to_string(score));
  ++playerGameCounter;
  if (::Timer* timer = Timer.Get()) DailyRound::Right(timer->timer, timer->timerLevel);
  if (MultiplayerMatch* match = CurrentMatch()) match->PlayerSolvedGame(score, playerGameCounter);
  InsertSolution();
  PlayEffect("SolutionRight", "\u2713", SolutionRightAudioClip);
  LoadNextGame();
}

// The whole tenths of a second left on the clock as the score of a right answer counts them.
std::int64_t GameUIManager::TenthsLeft() {
  ::Timer* timer = Timer.Get();
  if (timer == nullptr) return 0;
  return (timer->GetSplitTimeScore() - 1) / LevelMultiplier(GameManager::Instance().level);
}

void GameUIManager::SolutionWrong() {
  RankedRound::Wrong(playerGameCounter, TenthsLeft());
  roundStats.Wronged();
  DailyRound::Wrong();
  if (MultiplayerMatch* match = CurrentMatch()) {
    try {
      match->PlayerWrongedGame(playerGameCounter);
    } catch (const InvalidOperationError& error) {
      Logger::LogError(error.what());
    }
  }
  PlayEffect("SolutionWrong", "\u2717", SolutionWrongAudioClip);
  ReloadCurrentGame();
}

void GameUIManager::PlayEffect(const char* state, const char* mark,
                               const engine::AudioClipRef& clip) {
  if (engine::ui::Text* sign = SolutionMark.Get()) sign->SetText(mark);
  if (engine::ui::Text* effect = SolutionEffect.Get()) {
    auto* animator = effect->gameObject().GetComponent<engine::ui::Animator>();
    if (animator != nullptr && animator->HasState(state)) animator->Play(state);
  }
  PlayClip(clip);
}

void GameUIManager::PlayClip(const engine::AudioClipRef& clip) {
  engine::AudioSource* source = audioSource.Get();
  if (source != nullptr && clip) source->PlayOneShot(clip);
}

void GameUIManager::OnTimeout() {
  if (roundEnded_) return;
  roundEnded_ = true;
  const bool card = RoundRules::Current().resultCard != RoundRules::ResultCard::None;
  // Without a card (the first game) the round ends on the right answer's sound alone.
  if (card) PlayClip(TimeoutAudioClip);
  for (const auto& handle : PostIts) {
    if (PostIt* tile = handle.Get()) tile->SetIsLocked(true);
  }
  GameManager::Instance().ResetSolution();
  PostRoundScores();
  if (card) ShowMatchResult();
}

void GameUIManager::PostRoundScores() {
  GameManager& session = GameManager::Instance();
  const RoundRules& rules = RoundRules::Of(session.GameType);
  if (rules.resultCard == RoundRules::ResultCard::Picture) {
    if (::TimeoutText* picture = TimeoutText.Get()) picture->Timeout();
  }
  MultiplayerMatch* match = CurrentMatch();
  // Training creates a one-player match; without one there is no score to post.
  if (match == nullptr || !match->player) return;
  int score = match->player->GetScore();
  // A ranked round's result goes first: the service's boards count it before the postings. Only a
  // round the service dealt is one; a training round the shared service could not deal is kept
  // on the device for the player's own record.
  GPGManager& games = GPGManager::Instance();
  if (!RankedRound::Active() && rules.meeting == RoundRules::Meeting::Alone &&
      !rules.boards.daily && games.UsesSharedService())
    games.KeepUnrankedRound(session.level, score);
  RankedRound::Finish(score);
  if (rules.boards.daily) DailyRound::Finish(score);
  if (rules.countsAsMatch) {
    Logger::Log("GameUIManager.OnTimeout ");
    MultiplayerManager& manager = MultiplayerManager::Instance();
    manager.PlayerTimeout(true);
    ::Timer* timer = Timer.Get();
    manager.AnnounceEnd(score, timer != nullptr ? std::max(0.0f, timer->timer) / 1000 : 0);
    // The match's result goes first: a shared service counts it from what the relay carried.
    // A running score that never went out was not carried: the result cannot count.
    NexaConnector* connector = NexaConnector::Instance();
    const net::SessionRunner* runner = connector != nullptr ? connector->SessionRunner() : nullptr;
    if (manager.RunningScoreLost()) {
      Logger::Log(
          "GameUIManager: a running score never reached the relay: the match is not ranked");
    } else if (runner != nullptr) {
      manager.PostMatchResult(
          MatchResult{runner->SessionId(), runner->LocalPlayer().id, session.level, score});
    }
  }
  if (rules.boards.totalMatches) games.PostTotalMatches(score, session.level);
  if (rules.boards.firstMatch) games.UnlockFirstMatch(session.level);
  if (rules.boards.highScore) games.PostHighScore(score, session.level);
}

void GameUIManager::ShowMatchResult() {
  if (engine::ui::Animator* back = TimeoutAnimationBack.Get()) back->Play("Timeout");
}

void GameUIManager::PlayAgain() {
  if (interstitialAsked_) return;
  interstitialAsked_ = true;
  ::PlayClick();
  GameManager& session = GameManager::Instance();
  Logger::Log("GameUIManager.PlayAgain level " + std::to_string(session.level));
  session.LoadGames(session.level, true);
  MultiplayerManager::Instance().CreateFooMatch();
  engine::SceneManager::Current().LoadScene(Common::SCENE_GAME);
}

void GameUIManager::ShowInterstitial() {
  // A second press while the first request runs would open "Select" twice.
  if (interstitialAsked_) return;
  interstitialAsked_ = true;
  auto opened = std::make_shared<bool>(false);
  auto openSelect = [opened] {
    if (*opened) return;
    *opened = true;
    engine::SceneManager::Current().LoadScene(Common::SCENE_SELECT);
  };
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowInterstitial(openSelect);
  } else {
    openSelect();
  }
}

void GameUIManager::StartStars() {
  if (StarsScript* stars = BackStars.Get()) stars->StartStars();
}

void GameUIManager::StartStarsDelayed() {
  Invoke([this] { StartStars(); }, 1.3f);
}

ScrollViewSmoothed* GameUIManager::ListScroll() const {
  SolutionListScript* list = SolutionList.Get();
  if (list == nullptr) return nullptr;
  if (auto* up = list->gameObject().GetComponentInParent<ScrollViewSmoothed>(true)) return up;
  return list->gameObject().GetComponentInChildren<ScrollViewSmoothed>(true);
}

void GameUIManager::ScrollListTo(int games) {
  if (ScrollViewSmoothed* scroll = ListScroll()) scroll->ScrollTo(games);
}

void GameUIManager::InsertSolution() {
  int k = playerGameCounter;
  SolutionListScript* list = SolutionList.Get();
  // Entry 29 - k: the list fills bottom-up; a 30th answer has no entry and is not written.
  engine::ui::Text* entry =
      list != nullptr ? list->EntryText(Common::NUMBER_OF_SOLUTION_START - k) : nullptr;
  engine::ui::Text* line = Solution.Get();
  if (entry != nullptr && line != nullptr) entry->SetText(line->GetText());
  if (RoundRules::Current().opponentPanel) {
    UpdateSolutionList();
  } else {
    ScrollListTo(k);
  }
}

void GameUIManager::UpdateSolutionList() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  if (MultiplayerMatch* match = manager.Match.get()) {
    manager.UpdateScores(match->player.get(), match->opponent.get(), -1);
  }
  int p = playerGameCounter;
  int o = opponentGameCounter;
  const int last = Common::NUMBER_OF_SOLUTION_START;
  if (SolutionListScript* list = SolutionList.Get()) {
    for (int i = last - 1; i >= 1; --i) {
      if (engine::GameObject* cover = list->EntryCover(i)) {
        cover->SetActive(p < o && last - o <= i && i < last - p);
      }
      bool reachedByBoth = i >= last - o;
      engine::ui::Text* text = list->EntryText(i);
      if (text != nullptr) text->color = reachedByBoth ? RED : GREEN;
      // The sign repeats the colour of an equation written there; a blank entry has none.
      if (engine::ui::Text* mark = list->EntryMark(i)) {
        bool written = text != nullptr && !text->text.empty();
        mark->SetText(!written ? "" : reachedByBoth ? "\u2022" : "\u2713");
        mark->color = reachedByBoth ? RED : GREEN;
      }
    }
  }
  ScrollListTo(std::max(p, o));
}

void GameUIManager::UpdateOpponentScore(int gameCounter, int gameScore) {
  opponentGameCounter = gameCounter;
  opponentGameScore = gameScore;
  try {
    MultiplayerMatch* match = CurrentMatch();
    if (match == nullptr || !match->opponent) {
      throw InvalidOperationError("the current match has no opponent");
    }
    match->opponent->SetScore(gameScore);
    UpdateSolutionList();
  } catch (const std::exception& error) {
    Logger::LogError(std::string("MatchRefreshed: Exception occurred - ") + error.what());
  }
}
