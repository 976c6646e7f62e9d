/*
 * Turns typed characters into taken tiles. Type sorts them: operators and separators settle the
 * waiting number, digits gather in pending_ through TypeDigit. Settle and the operators end in
 * Take, which looks the tile up on the screen. Update runs Backspace, text, Enter and the time
 * limit in that order, and draws the waiting digits last.
 */
#include "core/keyboard_play.h"

#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"

namespace {

double Now() {
  return engine::Time::Current().unscaledTime;
}

}  // namespace

void KeyboardPlay::Update() {
  const engine::Input* input = engine::Input::Current();
  if (input == nullptr) return;
  if (input->GetKeyDown(engine::Key::Backspace)) {
    // Waiting digits were typed for the layout about to be reshuffled, so they go first.
    pending_.clear();
    if (GameUIManager* screen = game.Get()) screen->ReloadCurrentGame();
  }
  Type(input->TypedText());
  if (input->GetKeyDown(engine::Key::Enter)) Settle();
  // The wait counts from the last digit accepted, since TypeDigit renews pendingSince_.
  if (!pending_.empty() && Now() - pendingSince_ >= settleSeconds) Settle();
  ShowPending();
}

void KeyboardPlay::ShowPending() {
  if (pending_ == shownPending_) return;
  shownPending_ = pending_;
  if (engine::ui::Text* number = pendingNumber.Get()) number->SetText(pending_ + "…");
  if (engine::GameObject* panel = pendingPanel.Get()) panel->SetActive(!pending_.empty());
}

void KeyboardPlay::Type(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '+':
        TypeOperator("+");
        break;
      case '-':
        TypeOperator("-");
        break;
      case '*':
      case 'x':
      case 'X':
        TypeOperator("*");
        break;
      case '/':
      case ':':
        TypeOperator(":");
        break;
      case ' ':
      case '=':
        Settle();
        break;
      default:
        if (c >= '0' && c <= '9') TypeDigit(c);
        break;
    }
  }
}

void KeyboardPlay::TypeDigit(char digit) {
  std::string candidate = pending_ + digit;
  // With 1 and 12 on screen, "1" waits because 12 is longer; "2" then makes "12", which nothing
  // extends, and it is taken at once.
  if (AnyTileStartsWith(candidate, false)) {
    pending_ = candidate;
    pendingSince_ = Now();
    // Nothing longer can follow: the number is complete.
    if (!AnyTileStartsWith(candidate, true)) Settle();
    return;
  }
  if (pending_.empty()) return;  // no tile shows this digit
  Settle();
  // With 1, 12 and 5 on screen, "1" then "5" comes here: 1 is taken, and 5 is tried again alone.
  // Settle has emptied pending_, so this recurses only once.
  TypeDigit(digit);
}

void KeyboardPlay::TypeOperator(const char* shown) {
  // The number was typed before the operator, so it must enter the solution first.
  Settle();
  Take(shown);
}

void KeyboardPlay::Settle() {
  if (pending_.empty()) return;
  std::string number = std::move(pending_);
  // A moved-from string has no guaranteed content, so it is cleared explicitly.
  pending_.clear();
  Take(number);
}

bool KeyboardPlay::AnyTileStartsWith(const std::string& prefix, bool longerOnly) const {
  GameUIManager* screen = game.Get();
  if (screen == nullptr) return false;
  for (const auto& handle : screen->PostIts) {
    PostIt* tile = handle.Get();
    if (tile == nullptr || !tile->isEnabled() || tile->isTaken() || tile->isLocked()) continue;
    const std::string& shown = tile->valueString();
    if (tile->valueNumeric() < 0 || shown.size() < prefix.size()) continue;
    if (longerOnly && shown.size() == prefix.size()) continue;
    if (shown.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

void KeyboardPlay::Take(const std::string& shown) {
  GameUIManager* screen = game.Get();
  if (screen == nullptr) return;
  // A number no tile shows is dropped: with 12 but no 1, a lone "1" vanishes after the wait.
  if (PostIt* tile = screen->FindTile(shown)) tile->SetIsTaken();
}
