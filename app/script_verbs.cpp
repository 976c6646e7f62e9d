#include "app/script_verbs.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/play_helpers.h"
#include "core/first_game_coach.h"
#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/common.h"
#include "core/solution_list_script.h"
#include "engine/core/lookup.h"
#include "engine/platform/clipboard.h"
#include "engine/script/script_driver.h"
#include "engine/ui/text.h"
#include "transitions/page_curl_book.h"

namespace {

using engine::Quoted;
using engine::ScriptCommand;
using engine::ScriptDriver;
using engine::ScriptError;

GameUIManager& RequireScreen() {
  GameUIManager* screen = play::Screen();
  if (screen == nullptr) throw ScriptError("expected the play screen, found none");
  return *screen;
}

// Taps the tile as a finger would, through the UI's hit testing, in the next frame.
void TapTile(ScriptDriver& driver, PostIt& tile) {
  auto handled = std::make_shared<bool>(false);
  engine::Handle<engine::GameObject> target = tile.gameObject().GetHandle();
  engine::ui::EventSystem& events = driver.Host().Ui().Events();
  driver.InputFrame([handled, target, &events](engine::Runtime&, engine::Input&) {
    if (engine::GameObject* live = target.Get()) *handled = events.Tap(*live);
  });
  if (!*handled) throw ScriptError("the tile " + tile.gameObject().Name() + " takes no tap");
}

void TapTileVerb(ScriptDriver& driver, const ScriptCommand& command) {
  command.ExpectArgs(1, 1);
  GameUIManager& screen = RequireScreen();
  PostIt* tile = play::FreeTile(screen, command.args[0]);
  if (tile == nullptr) {
    throw ScriptError("expected an enabled, untaken tile showing " + Quoted(command.args[0]) +
                      ", found none");
  }
  TapTile(driver, *tile);
}

void SolveVerb(ScriptDriver& driver, const ScriptCommand& command) {
  command.ExpectArgs(0, 1);
  std::size_t most =
      command.args.empty()
          ? SIZE_MAX
          : static_cast<std::size_t>(command.IntArg(0, 1, GameUIManager::TILE_COUNT));
  GameUIManager& screen = RequireScreen();
  std::optional<TokenList> order = play::Arrangement(screen);
  if (!order)
    throw ScriptError("expected a game that can be solved from the tiles taken, found none");
  std::size_t done = play::TakenTokens().size();
  for (std::size_t i = done; i < order->size() && i - done < most; ++i) {
    GameUIManager& live = RequireScreen();
    PostIt* tile = play::FreeTile(live, (*order)[i]);
    if (tile == nullptr) {
      throw ScriptError("expected a free tile showing " + Quoted(Common::ConvertItem((*order)[i])) +
                        ", found none");
    }
    TapTile(driver, *tile);
  }
}

// Types the tokens as keys, each in a frame of its own with a frame between, as KeyboardPlay
// takes them: no pointer, so it holds at any window size.
void TypeTokens(ScriptDriver& driver, const TokenList& tokens) {
  for (int token : tokens) {
    std::string text = Common::ConvertItem(token);
    driver.InputFrame([text](engine::Runtime&, engine::Input& input) { input.TypeText(text); });
    driver.InputFrame([](engine::Runtime&, engine::Input&) {});
  }
}

// Types every tile of the game on screen in an order that ends on an operator, which is never a
// true equation: a wrong answer.
void AnswerWrongVerb(ScriptDriver& driver, const ScriptCommand& command) {
  command.ExpectArgs(0, 0);
  GameUIManager& screen = RequireScreen();
  if (!play::TakenTokens().empty()) throw ScriptError("expected a game with no tile taken");
  std::optional<TokenList> order = play::Arrangement(screen);
  if (!order) throw ScriptError("expected a game that can be solved, found none");
  auto op = std::find_if(order->begin(), order->end() - 1, [](int token) { return token < 0; });
  if (op == order->end() - 1) throw ScriptError("expected a game with an operator");
  std::iter_swap(op, order->end() - 1);
  TypeTokens(driver, *order);
}

// Keys typed with nothing focused, as on a keyboard: the play screen reads them.
void TypeKeysVerb(ScriptDriver& driver, const ScriptCommand& command) {
  command.ExpectArgs(1, 1);
  std::string text = command.args[0];
  driver.InputFrame([text](engine::Runtime&, engine::Input& input) { input.TypeText(text); });
}

// Solves the game on screen from the keyboard: a true arrangement typed key by key.
void SolveTypedVerb(ScriptDriver& driver, const ScriptCommand& command) {
  command.ExpectArgs(0, 0);
  GameUIManager& screen = RequireScreen();
  if (!play::TakenTokens().empty()) throw ScriptError("expected a game with no tile taken");
  std::optional<TokenList> order = play::Arrangement(screen);
  if (!order) throw ScriptError("expected a game that can be solved, found none");
  TypeTokens(driver, *order);
}

void ExpectScoreVerb(ScriptDriver&, const ScriptCommand& command) {
  command.ExpectArgs(1, 1);
  std::int64_t expected = command.IntArg(0, INT32_MIN, INT32_MAX);
  int score = play::PlayerScore();
  if (score != expected) {
    throw ScriptError("expected the score " + std::to_string(expected) + ", found " +
                      std::to_string(score));
  }
}

void ExpectEntryVerb(ScriptDriver&, const ScriptCommand& command) {
  command.ExpectArgs(2, 2);
  auto index = static_cast<std::size_t>(command.IntArg(0, 0, Common::NUMBER_OF_SOLUTION_START - 1));
  auto* list = engine::FindObjectOfType<SolutionListScript>();
  if (list == nullptr) throw ScriptError("expected the solution list, found none");
  engine::ui::Text* text = list->EntryText(static_cast<int>(index));
  std::string shown = text != nullptr ? text->text : std::string();
  if (shown != command.args[1]) {
    throw ScriptError("expected entry " + std::to_string(index) + " to read " +
                      Quoted(command.args[1]) + ", found " + Quoted(shown));
  }
}

// One line of the clipboard's text, exactly (the shared result is several lines).
void ExpectClipboardLineVerb(ScriptDriver&, const ScriptCommand& command) {
  command.ExpectArgs(2, 2);
  auto index = static_cast<std::size_t>(command.IntArg(0, 0, 100));
  std::string text = engine::Clipboard::GetText();
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string shown = index < lines.size() ? lines[index] : std::string();
  if (shown != command.args[1]) {
    throw ScriptError("expected clipboard line " + std::to_string(index) + " to read " +
                      Quoted(command.args[1]) + ", found " + Quoted(shown) + " in " + Quoted(text));
  }
}

// Freezes the running page turn at a point from 0 to 1, for a picture of it.
void HoldPageTurnVerb(ScriptDriver&, const ScriptCommand& command) {
  command.ExpectArgs(1, 1);
  auto* book = engine::FindObjectOfType<PageCurlBook>();
  if (book == nullptr) throw ScriptError("expected a page turn running, found none");
  book->Hold(static_cast<float>(command.IntArg(0, 0, 100)) / 100);
}

// The tiles whose light is on, by what they show, in layout order and a blank between.
void ExpectLitVerb(ScriptDriver&, const ScriptCommand& command) {
  command.ExpectArgs(1, 1);
  std::string lit;
  for (const auto& handle : RequireScreen().PostIts) {
    PostIt* tile = handle.Get();
    engine::GameObject* light = tile != nullptr ? tile->hint.Get() : nullptr;
    if (light == nullptr || !light->ActiveInHierarchy()) continue;
    lit += (lit.empty() ? "" : " ") + tile->valueString();
  }
  if (lit != command.args[0]) {
    throw ScriptError("expected the tiles lit to show " + Quoted(command.args[0]) + ", found " +
                      Quoted(lit));
  }
}

// The coach's line as it wrote it, before the line wraps it to its width.
void ExpectCoachVerb(ScriptDriver&, const ScriptCommand& command) {
  command.ExpectArgs(1, 1);
  const FirstGameCoach* coach = engine::FindObjectOfType<FirstGameCoach>();
  if (coach == nullptr) throw ScriptError("expected the first game's coach, found none");
  if (coach->LineText() != command.args[0]) {
    throw ScriptError("expected the coach to say " + Quoted(command.args[0]) + ", found " +
                      Quoted(coach->LineText()));
  }
}

}  // namespace

void RegisterGameVerbs(ScriptDriver& driver) {
  driver.RegisterVerb("tap-tile", TapTileVerb);
  driver.RegisterVerb("solve", SolveVerb);
  driver.RegisterVerb("answer-wrong", AnswerWrongVerb);
  driver.RegisterVerb("solve-typed", SolveTypedVerb);
  driver.RegisterVerb("type-keys", TypeKeysVerb);
  driver.RegisterVerb("expect-score", ExpectScoreVerb);
  driver.RegisterVerb("expect-solution-entry", ExpectEntryVerb);
  driver.RegisterVerb("hold-page-turn", HoldPageTurnVerb);
  driver.RegisterVerb("expect-clipboard-line", ExpectClipboardLineVerb);
  driver.RegisterVerb("expect-coach", ExpectCoachVerb);
  driver.RegisterVerb("expect-lit", ExpectLitVerb);
}
