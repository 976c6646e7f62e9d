/*
 * Lays out the statistics page and wires it to a StatisticsView, which lives on an object of its
 * own. The view is created first, because the helpers that draw the streak notes, level rows and
 * histogram yield handles that are stored in it. The texts start blank or at zero, and the view
 * also gets the measures the bars were laid out with. The back button calls the BackToMainScript
 * on that same object.
 */
#include <array>
#include <string>

#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "core/back_button_phone.h"
#include "core/back_to_main_script.h"
#include "core/statistics_view.h"
#include "engine/ui/image.h"

namespace screens {

namespace {

using namespace notebook;

constexpr float BAR_BASE = 790;    // the histogram's base line, page units from the top
constexpr float BAR_HEIGHT = 230;  // the fullest bar
// The step leaves 12 units between bars. The labels under them are BAR_WIDTH + 12 = 52 wide,
// exactly one step, so neighbouring labels touch without overlapping; change these two together.
constexpr float BAR_WIDTH = 40, BAR_STEP = 52;

// A post-it with a caption over a big number, which the view writes.
ui::Text& StreakNote(GameObject& page, const char* name, Rect at, Color color, float tilt,
                     const char* caption, const char* key) {
  GameObject& note = MakeRect(name, page, at.x, at.y, at.width, at.height);
  MakeCard(note, color, 0.08f, 4);
  // The tilt is set on the note itself, so the caption and the number, its children, turn with it.
  note.GetComponent<ui::RectTransform>()->layout.rotation = tilt;
  MakeText("Caption", note, {10, 10, at.width - 20, 30}, caption, 22, key, engine::FontFace::Plain)
      .color = INK.WithAlpha(0.75f);
  return MakeText("Days", note, {10, 42, at.width - 20, 76}, "0", 64);
}

void BuildLevels(GameObject& page, StatisticsView& view) {
  // The order here decides which entry of levelRows belongs to which level, so it must match the
  // order the view uses.
  const std::array<std::pair<const char*, const char*>, 3> names{
      {{"Baby", "level_baby"}, {"Student", "level_student"}, {"Genius", "level_genius"}}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Rows are 54 high on a step of 58: they start at 290, 348 and 406, and the last ends at 460,
    // above the histogram's heading at 480.
    float y = 290 + static_cast<float>(i) * 58;
    GameObject& row = MakeRect(std::string("Level") + names[i].first, page, 60, y, 440, 54);
    MakeText("Name", row, {0, 0, 440, 26}, names[i].first, 24, names[i].second,
             engine::FontFace::Display, engine::TextAlign::MiddleLeft);
    ui::Text& figures = MakeText("Figures", row, {0, 26, 440, 26}, "", 18, {},
                                 engine::FontFace::Plain, engine::TextAlign::MiddleLeft);
    figures.color = INK.WithAlpha(0.75f);
    view.levelRows[i] = HandleOf(figures);
  }
}

// The solve-time histogram: bars on a base line, each with its time span under it and its
// count of games under that.
void BuildHistogram(GameObject& page, StatisticsView& view) {
  MakeText("SolveTimes", page, {40, 480, 460, 40}, "Solve times", 30, "stats_solve_times");
  // Needs one span for each bar. Raising BARS without adding text here would leave null pointers,
  // which MakeText cannot take as a string_view.
  const std::array<const char*, StatisticsView::BARS> spans{"<5s",   "5-10",  "10-15", "15-20",
                                                            "20-30", "30-45", "45-60", "60+"};
  const std::array<Color, 4> colors{YELLOW, BLUE, MINT, PINK};
  // Centres the row of steps on the page, then adds half a gap so the bars themselves are centred.
  // With eight bars on a 540 page: (540 - 416) / 2 + 6 = 68, and the last bar ends at 68 + 7 * 52
  // + 40 = 472, leaving 68 on the right too.
  float left = (PAGE_SIZE.x - BAR_STEP * StatisticsView::BARS) / 2 + (BAR_STEP - BAR_WIDTH) / 2;
  for (std::size_t i = 0; i < StatisticsView::BARS; ++i) {
    float x = left + static_cast<float>(i) * BAR_STEP;
    // A bar starts as a stub 3 units high whose bottom edge rests on the base line.
    GameObject& bar = MakeRect("Bar" + std::to_string(i), page, x, BAR_BASE - 3, BAR_WIDTH, 3);
    MakeCard(bar, colors[i % colors.size()], 0.12f, 2, 0.15f);
    view.bars[i] = HandleOf(*bar.GetComponent<ui::RectTransform>());
    MakeText("Span" + std::to_string(i), page, {x - 6, BAR_BASE + 6, BAR_WIDTH + 12, 22}, spans[i],
             15, {}, engine::FontFace::Plain)
        .color = INK.WithAlpha(0.7f);
    ui::Text& count = MakeText("Count" + std::to_string(i), page,
                               {x - 6, BAR_BASE + 30, BAR_WIDTH + 12, 24}, "", 20);
    view.counts[i] = HandleOf(count);
  }
  GameObject& base = MakeRect("BaseLine", page, 50, BAR_BASE, 440, 2);
  base.AddComponent<ui::Image>().color = INK.WithAlpha(0.6f);
  // The view gets the same base and height used for the layout here, so bars it sizes agree with
  // the line and labels.
  view.barBase = BAR_BASE;
  view.barHeight = BAR_HEIGHT;
  // Lies across the area of the bars, 640 to 700 within 560 to 790. Nothing here hides it; the
  // view holds its handle.
  ui::Text& empty =
      MakeText("NoRounds", page, {60, 640, 420, 60}, "Play today's games to see your times here",
               20, "stats_empty", engine::FontFace::Plain);
  empty.color = INK.WithAlpha(0.6f);
  view.empty = HandleOf(empty);
}

}  // namespace

void BuildStatistics(engine::Scene) {
  GameObject& page = MakeScreen();
  MakeHeading(page, "Statistics", "stats_title");

  GameObject& controller = GameObject::Create("StatisticsView");
  auto& view = controller.AddComponent<StatisticsView>();
  controller.AddComponent<BackButtonPhone>();
  auto& back = controller.AddComponent<BackToMainScript>();

  view.currentStreak = HandleOf(StreakNote(page, "CurrentStreak", {60, 130, 200, 130}, YELLOW,
                                           -1.5f, "Current streak", "stats_current_streak"));
  view.longestStreak = HandleOf(StreakNote(page, "LongestStreak", {280, 130, 200, 130}, MINT, 1,
                                           "Longest streak", "stats_longest_streak"));
  BuildLevels(page, view);
  BuildHistogram(page, view);

  GameObject& backButton = MakeRoundButton("BackToMain", page, {40, 40, 64, 64}, "←", WHITE, 34);
  // Bound through a handle, so a click after the script is gone does nothing.
  OnClick(backButton, HandleOf(back), &BackToMainScript::BackToMain);
  MakeMusicSwitch(page, 456, 40);
}

}  // namespace screens
