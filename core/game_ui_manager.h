#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/round_stats.h"
#include "core/rules/tokens.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/animator.h"
#include "engine/ui/text.h"

class PostIt;
class SolutionListScript;
class StarsScript;
class Timer;
class TimeoutText;
class ScrollViewSmoothed;

// The play screen's controller: lays the session's current game out on the tiles, turns taps
// into the solution, adds the "=" before the last tile, tests the finished equation, scores it
// by the time left, and ends the round at the time-out (or when the games run out).
class GameUIManager final : public engine::Behaviour {
 public:
  static constexpr int TILE_COUNT = 10;

  // Games solved in this round; also the index of the game on screen in the session's games.
  int playerGameCounter = 0;
  // The round so far, for the result card.
  RoundStats roundStats;
  // The opponent's progress as last reported.
  int opponentGameCounter = 0;
  int opponentGameScore = 0;

  std::array<engine::Handle<PostIt>, TILE_COUNT> PostIts;
  engine::Handle<::Timer> Timer;
  engine::Handle<engine::ui::Text> Solution;
  // A copy of the tested equation; an Animator on its object plays "SolutionRight" and
  // "SolutionWrong".
  engine::Handle<engine::ui::Text> SolutionEffect;
  // Set to a tick or a cross with each test, so right and wrong differ by shape too.
  engine::Handle<engine::ui::Text> SolutionMark;
  engine::Handle<SolutionListScript> SolutionList;
  engine::Handle<::TimeoutText> TimeoutText;
  engine::Handle<engine::ui::Animator> TimeoutAnimationBack;
  engine::Handle<StarsScript> BackStars;
  engine::Handle<engine::GameObject> BackTimeout;
  engine::Handle<engine::GameObject> DialogBoxExit;
  engine::Handle<engine::AudioSource> audioSource;
  engine::AudioClipRef SolutionRightAudioClip;
  engine::AudioClipRef SolutionWrongAudioClip;
  engine::AudioClipRef TimeoutAudioClip;

  // Starts the game on screen over: tiles released, solution reset, tokens reshuffled.
  void ReloadCurrentGame();
  // The reset button: click, then ReloadCurrentGame.
  void ReloadGameFromUI();
  // The exit button of a finished round: an interstitial whose completion opens "Select" once.
  void ShowInterstitial();
  // Training's "Play again": a new round of the level at once, without the way through "Select".
  void PlayAgain();
  void StartStars();
  // StartStars after 1.3 seconds.
  void StartStarsDelayed();
  // The opponent's progress; errors are logged, never thrown.
  void UpdateOpponentScore(int gameCounter, int gameScore);
  // Writes the equation just solved into its entry of the solution list.
  void InsertSolution();
  // Redraws the opponent's progress on the solution list and scrolls it.
  void UpdateSolutionList();

  // Lays a game out: shuffles it in place, drops its "=", applies the layout for what is left
  // and gives the enabled tiles its tokens.
  void LoadValues(TokenList& values);
  // Enables the tiles of the layout for 6, 8 or 10 tokens; other counts change nothing.
  void ApplyLayout(int tokens);
  // Enabled tiles not taken.
  int ItemRemaining() const;

  // The round is over (time-out or games exhausted): tiles locked.
  bool RoundEnded() const { return roundEnded_; }
  // The first enabled, untaken, unlocked tile showing `text` (":" for division) or holding
  // `token`; null when none.
  PostIt* FindTile(std::string_view text) const;
  PostIt* FindTile(int token) const;
  // The tokens of the enabled tiles, in layout order.
  TokenList TilesOnScreen() const;

  // Handlers of the tiles, the session and the timer.
  void OnTaken(int value);
  void OnSolutionChanged();
  void OnTimeout();

 protected:
  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  void Subscribe();
  void LoadNextGame();
  void ReleaseTiles();
  // Whether the session holds a game at playerGameCounter; ends the round when it doesn't.
  bool HasCurrentGame();
  void EndRound();
  void CheckSolution();
  void SolutionRight();
  void SolutionWrong();
  std::int64_t TenthsLeft();
  void PlayEffect(const char* state, const char* mark, const engine::AudioClipRef& clip);
  void PlayClip(const engine::AudioClipRef& clip);
  void PostRoundScores();
  void ShowMatchResult();
  void HandleGameInterruption();
  ScrollViewSmoothed* ListScroll() const;
  void ScrollListTo(int games);

  std::vector<engine::Subscription> subscriptions_;
  bool roundEnded_ = false;
  bool leaving_ = false;
  bool interstitialAsked_ = false;
  // Milliseconds on the timer when the game on screen came up, for the time of its answer.
  float answerFrom_ = 0;
};
