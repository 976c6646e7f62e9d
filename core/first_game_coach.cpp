/*
 * Guides the player through the first game one tile at a time. A change of the solution only sets
 * a flag; the next Update runs Coach, which asks StepFor for the step and the next token, lights a
 * matching tile and writes the line. Solved is the last step: once there, Coach changes nothing
 * more, and the back key still leads out through FirstGame.
 */
#include "core/first_game_coach.h"

#include <algorithm>
#include <optional>

#include "core/first_game.h"
#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/arrangement_solver.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "shell/back_key.h"
#include "shell/localization_manager.h"

namespace {

constexpr int EQUAL = ToToken(OPERATOR::EQUAL);

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* live = object.Get()) live->SetActive(shown);
}

std::string WithTile(const std::string& text, int next) {
  return LocalizationManager::Filled(text, "{tile}", Common::DisplayItem(next));
}

}  // namespace

FirstGameCoach::Step FirstGameCoach::StepFor(const TokenList& tiles, const TokenList& taken,
                                             const TokenList& preferred, int* next) {
  // The "=" is dropped because it is never a tile to tap: 3 + 4 - 2 = 5 becomes the six tokens 3,
  // +, 4, -, 2, 5.
  TokenList wanted;
  std::copy_if(preferred.begin(), preferred.end(), std::back_inserter(wanted),
               [](int token) { return token != EQUAL; });
  // The size test must come first, since std::equal reads as many tokens of wanted as were taken.
  // The preferred order must also be a true equation to be followed.
  const bool following = taken.size() < wanted.size() &&
                         std::equal(taken.begin(), taken.end(), wanted.begin()) &&
                         ArrangementSolver::IsTrue(wanted);
  // Once the player strays from the preferred order, the solver looks for another true order that
  // begins with the tokens taken.
  std::optional<TokenList> order =
      following ? std::optional<TokenList>(wanted) : ArrangementSolver::Solve(tiles, taken);
  if (!order || taken.size() >= order->size()) return Step::Stuck;
  // The order starts with the tokens taken, so their count is the index of the next one. After 3
  // and + it is order[2], which is 4; after five of six tokens it is the last, hence Result.
  const int token = (*order)[taken.size()];
  if (next != nullptr) *next = token;
  if (taken.empty()) return Step::Start;
  if (taken.size() + 1 == order->size()) return Step::Result;
  // Operators are the negative tokens, numbers the others.
  return token < 0 ? Step::Sign : Step::Number;
}

std::string FirstGameCoach::Line(Step step, int next) {
  switch (step) {
    case Step::Start:
      return WithTile(
          LocalizationManager::TextOr("first_start",
                                      "Tap the glowing {tile}: an equation starts with a number."),
          next);
    case Step::Sign:
      return WithTile(
          LocalizationManager::TextOr("first_sign", "Now a sign: tap the glowing {tile}."), next);
    case Step::Number:
      return WithTile(
          LocalizationManager::TextOr("first_number", "Then a number: tap the glowing {tile}."),
          next);
    case Step::Result:
      return WithTile(
          LocalizationManager::TextOr(
              "first_result", "The = came by itself. The last tile is the result: tap {tile}."),
          next);
    case Step::Stuck:
      return LocalizationManager::TextOr(
          "first_stuck", "No true equation goes on from here: tap \u21BB to start over.");
    case Step::Solved:
      return LocalizationManager::TextOr(
          "first_solved", "Right! In a round the clock runs: solve as many as you can.");
  }
  return {};
}

void FirstGameCoach::Start() {
  subscriptions_.push_back(
      GameManager::Instance().OnSolutionChanged.Subscribe([this](GameManager&) { dirty_ = true; }));
  Show(onward, false);
  Show(skip, true);
}

void FirstGameCoach::Update() {
  if (BackKeyLayer::ScreenMayTake()) {
    Logger::Log(step_ == Step::Solved ? "FirstGameCoach: on to Main" : "FirstGameCoach: skipped");
    // Skipping and going on after the solution share this exit; the return keeps the coach from
    // touching the screen once the scene change is asked for.
    FirstGame::Finish();
    return;
  }
  GameUIManager* screen = game.Get();
  // The end of the round is polled as well, so the closing line does not depend on the solution
  // changing again.
  bool solvedNow = screen != nullptr && screen->RoundEnded() && step_ != Step::Solved;
  if (dirty_ || solvedNow) Coach();
}

void FirstGameCoach::Coach() {
  dirty_ = false;
  GameUIManager* screen = game.Get();
  if (screen == nullptr || step_ == Step::Solved) return;
  int next = 0;
  if (screen->RoundEnded()) {
    step_ = Step::Solved;
    Show(skip, false);
    Show(reset, false);
    Show(onward, true);
  } else {
    step_ = StepFor(screen->TilesOnScreen(), GameManager::Instance().TakenTokens(), order, &next);
    // All tiles are cleared first, so a tile lit for the previous step does not stay lit beside
    // the new one, and none is lit when stuck.
    for (const auto& handle : screen->PostIts) {
      if (PostIt* tile = handle.Get()) tile->ClearHighlight();
    }
    if (step_ != Step::Stuck) {
      if (PostIt* tile = screen->FindTile(next)) tile->Highlight();
    }
  }
  // When stuck or solved, next is still 0, which does no harm because those two lines name no
  // tile.
  lineText_ = Line(step_, next);
  if (engine::ui::Text* shown = line.Get()) shown->SetText(lineText_);
  Logger::Log("FirstGameCoach: " + lineText_);
}
