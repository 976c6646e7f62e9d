/*
 * Draws the daily round's card from the state DailyRound holds and copies the result out as text.
 * Update compares DailyRound's change counter with the one last drawn and calls Fill only when
 * they differ, so a standing that arrives late appears without a callback. Fill sets the texts and
 * marks, then has CentreMarks place the ones in use. Fill and Share take the same fast limit, so
 * the marks and the shared text judge a game alike.
 */
#include "core/daily_card.h"

#include <algorithm>
#include <string>

#include "content/level_keys.h"
#include "content/remote_config_service.h"
#include "core/daily_round.h"
#include "core/rules/common.h"
#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/clipboard.h"
#include "engine/ui/rect_transform.h"
#include "services/daily_share.h"
#include "shell/click.h"
#include "shell/notebook.h"

namespace {

constexpr engine::Color SLOW_YELLOW = engine::Color::Hex(0xF4C430);
constexpr engine::Color WRONG_RED = engine::Color::Hex(0xE63946);

// Raises only a plain a to z, 32 below in ASCII ('a' 97 becomes 'A' 65); an empty text or one
// opening with an accented letter comes back unchanged.
std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

// The setting is in whole seconds, the solving times in tenths. Values below 1 count as one
// second, so a configured 0 gives 10 tenths.
std::int64_t DailyFastTenths() {
  int seconds = RemoteConfigService::Instance().GetInt(level_keys::DAILY_FAST_SECONDS,
                                                       static_cast<int>(DEFAULT_FAST_TENTHS / 10));
  return static_cast<std::int64_t>(std::max(seconds, 1)) * 10;
}

}  // namespace

void DailyCard::Start() {
  if (engine::ui::Text* line = copied.Get()) line->gameObject().SetActive(false);
  Fill();
}

void DailyCard::Update() {
  if (shown_ != DailyRound::Changes()) Fill();
}

void DailyCard::Fill() {
  // Noted before the early return below, so a card without a deal does not try to fill itself
  // again on every frame.
  shown_ = DailyRound::Changes();
  const DailyDeal* deal = DailyRound::Deal();
  if (deal == nullptr) return;
  Words words = LanguageWords();
  if (engine::ui::Text* text = title.Get()) text->SetText(DayTitle(*deal, words));

  const std::optional<DailyRound::Outcome>& outcome = DailyRound::Ended();
  // Stays empty while the round is on, until the service answers, and when the standing carries no
  // rank; StandingWords gets the empty value and picks the words.
  std::optional<int> rank;
  if (outcome && outcome->standing) rank = outcome->standing->rank;
  if (engine::ui::Text* text = standing.Get()) {
    text->SetText(outcome ? Capitalized(StandingWords(*deal, rank, words)) : "");
  }
  std::vector<DailyMark> shown;
  if (outcome) shown = MarksOf(outcome->result.solved, DailyFastTenths());
  for (std::size_t i = 0; i < MARKS; ++i) {
    engine::ui::Image* face = marks[i].Get();
    if (face == nullptr) continue;
    // Faces past the last solved game are switched off, so a refill with fewer games leaves no old
    // marks; games beyond the 30 faces get none.
    face->gameObject().SetActive(i < shown.size());
    if (i >= shown.size()) continue;
    DailyMark mark = shown[i];
    face->color = mark == DailyMark::Fast   ? notebook::GREEN
                  : mark == DailyMark::Slow ? SLOW_YELLOW
                                            : WRONG_RED;
    if (engine::ui::Text* symbol = symbols[i].Get()) {
      symbol->SetText(mark == DailyMark::Fast ? "✓" : mark == DailyMark::Slow ? "…" : "✗");
    }
  }
  CentreMarks(shown.size());
  // The day's best three, when the service ranks the round.
  std::string rows;
  if (outcome && outcome->standing) {
    const std::vector<DailyBoardRow>& top = outcome->standing->top;
    for (std::size_t i = 0; i < top.size() && i < 3; ++i) {
      if (i > 0) rows += "   ";
      rows += std::to_string(top[i].rank) + ". " + top[i].name + " " + std::to_string(top[i].score);
    }
  }
  if (engine::ui::Text* text = board.Get()) text->SetText(rows);
}

void DailyCard::CentreMarks(std::size_t count) {
  std::array<engine::ui::RectTransform*, MARKS> rects{};
  for (std::size_t i = 0; i < MARKS; ++i) {
    engine::ui::Image* face = marks[i].Get();
    rects[i] = face ? face->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    // Nothing has been moved yet at this point, so one missing face leaves the whole layout as it
    // was, and measuring starts over next time.
    if (rects[i] == nullptr) return;
    // Measured only once: later calls would read places already shifted, and the marks would drift
    // with each refill.
    if (!measured_) builtX_[i] = rects[i]->layout.anchoredPosition.x;
  }
  measured_ = true;
  const float step = builtX_[1] - builtX_[0];
  for (std::size_t i = 0; i < count && i < MARKS; ++i) {
    const std::size_t rowStart = i - i % MARKS_PER_ROW;
    const std::size_t inRow = std::min(MARKS_PER_ROW, count - rowStart);
    // Half the width of the empty places. With 20 marks the second row holds 5, so its marks move
    // right by (15 - 5) / 2 = 5 steps; a full row moves by 0.
    const float shift = static_cast<float>(MARKS_PER_ROW - inRow) * step / 2;
    rects[i]->layout.anchoredPosition.x = builtX_[i] + shift;
  }
}

void DailyCard::Share() {
  ::PlayClick();
  const std::optional<DailyRound::Outcome>& outcome = DailyRound::Ended();
  if (!outcome) return;
  std::optional<int> rank = outcome->standing ? outcome->standing->rank : std::nullopt;
  std::string address = RemoteConfigService::Instance().GetJson(level_keys::GAME_ADDRESS, "");
  std::string text = ShareText(outcome->result, rank, address, DailyFastTenths(), LanguageWords());
  if (!engine::Clipboard::SetText(text)) {
    Logger::LogError("DailyCard: the clipboard took no text");
    return;
  }
  if (engine::ui::Text* line = copied.Get()) line->gameObject().SetActive(true);
}

void DailyCard::OpenStatistics() {
  ::PlayClick();
  engine::SceneManager::Current().LoadScene(Common::SCENE_STATISTICS);
}
