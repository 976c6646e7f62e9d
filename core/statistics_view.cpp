/*
 * Fills a statistics panel from the daily service's figures. Start asks for today's and hands them
 * to Show, which writes the streaks, a row per level and a histogram whose bars are scaled against
 * the fullest one. Missing labels and bars are skipped.
 */
#include "core/statistics_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "services/daily_share.h"

namespace {

void Write(const engine::Handle<engine::ui::Text>& handle, const std::string& text) {
  if (engine::ui::Text* label = handle.Get()) label->SetText(text);
}

// Replaces "{name}" in the text with the value.
std::string With(std::string text, const std::string& name, const std::string& value) {
  std::string mark = "{" + name + "}";
  // Only the first occurrence is replaced, and a text without the mark comes back unchanged, so a
  // translated row may leave a figure out.
  if (std::size_t at = text.find(mark); at != std::string::npos)
    text.replace(at, mark.size(), value);
  return text;
}

}  // namespace

void StatisticsView::Start() {
  // The callback holds a handle instead of `this`, so figures that arrive after the view is gone
  // are dropped.
  engine::Handle<StatisticsView> self = HandleAs<StatisticsView>();
  DailyService::Current().Stats(DailyService::Today(), [self](DailyStats stats) {
    if (StatisticsView* view = self.Get()) view->Show(stats);
  });
}

void StatisticsView::Show(const DailyStats& stats) {
  Words words = LanguageWords();
  Write(currentStreak, std::to_string(stats.currentStreak));
  Write(longestStreak, std::to_string(stats.longestStreak));
  // Rows and levels are paired by index, so stats.levels needs an entry for each row.
  for (std::size_t i = 0; i < levelRows.size(); ++i) {
    const DailyStats::Level& level = stats.levels[i];
    char average[16];
    std::snprintf(average, sizeof average, "%.1f", level.averageSeconds);
    std::string row =
        words("stats_level_row", "{rounds} rounds, {games} games, best {best}, {average} s a game");
    row = With(row, "rounds", std::to_string(level.rounds));
    row = With(row, "games", std::to_string(level.games));
    row = With(row, "best", std::to_string(level.best));
    row = With(row, "average", average);
    Write(levelRows[i], row);
  }
  // The result is dereferenced at once, so the histogram must have at least one element. If the
  // fullest count is 4, a count of 3 gets three quarters of barHeight.
  int fullest = *std::max_element(stats.histogram.begin(), stats.histogram.end());
  for (std::size_t i = 0; i < BARS; ++i) {
    int count = stats.histogram[i];
    Write(counts[i], count > 0 ? std::to_string(count) : "");
    engine::ui::RectTransform* bar = bars[i].Get();
    if (bar == nullptr) continue;
    // An empty bar stays a thin line on the base, so the axis reads as one.
    float height = fullest > 0 ? barHeight * static_cast<float>(count) / fullest : 0;
    height = std::max(height, 3.0f);
    bar->SetSizeDelta({bar->layout.sizeDelta.x, height});
    // Moving by half the height keeps the foot of a bar pivoted at its centre at -barBase: with
    // barBase 100, a height of 40 gives -80 and a height of 3 gives -98.5.
    bar->SetAnchoredPosition({bar->layout.anchoredPosition.x, -(barBase - height / 2)});
  }
  if (engine::ui::Text* line = empty.Get()) line->gameObject().SetActive(fullest == 0);
}
