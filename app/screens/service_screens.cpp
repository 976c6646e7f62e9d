/*
 * Builds the sheets and notices the games service shows over a page: leaderboards, achievements,
 * and the outcome of a renaming or a sign-in code. NotebookServiceScreens is the way in; its
 * methods pass their data to the functions above it or to shared dialogs. Leaderboards come in two
 * forms: a finished list of boards drawn once, or a loader that BoardBrowser calls at every pick
 * and that answers through a callback. Such an answer may come late, so the browser numbers its
 * requests and reaches itself through a handle. Wording is looked up by key, with an English text
 * beside it.
 */
#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/screens/account_screens.h"
#include "app/screens/fit_text.h"
#include "app/screens/overlays.h"
#include "core/achievement_toast.h"
#include "core/rules/display_name.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "services/daily_share.h"
#include "services/gpg_slds.h"
#include "shell/back_key.h"
#include "shell/localization_manager.h"

namespace screens {

namespace {

using namespace notebook;

// Indexed by level. The names are also built into object names such as "LevelBaby" and "TabBaby",
// so changing one renames objects as well as text.
constexpr std::array<const char*, 3> LEVEL_NAMES{"Baby", "Student", "Genius"};
constexpr std::array<const char*, 3> LEVEL_KEYS{"level_baby", "level_student", "level_genius"};
// Indexed by the numeric value of a board's role, so the order of both lists has to follow that
// enumeration.
constexpr std::array<const char*, 3> BOARD_NAMES{"High score", "Total matches", "Ranking"};
constexpr std::array<const char*, 3> BOARD_KEYS{"boards_high_score", "boards_total_matches",
                                                "boards_ranking"};

// Writes one board into a level's column: name, three top lines and the player's own line. From y
// the lines start at 38, the own line at 38 + 3 * 26 + 2 = 118, and it ends at 146, which fits the
// caller's step of 200.
void WriteBoard(GameObject& column, const BoardView& board, float y) {
  const Words say = LanguageWords();
  // Used as an index with no range check: a role outside 0 to 2 would read past the lists.
  const auto role = static_cast<std::size_t>(board.role);
  MakeLabel("Name", column, {0, y, 440, 34}, say(BOARD_KEYS[role], BOARD_NAMES[role]), 28,
            FontFace::Display, TextAlign::MiddleLeft);
  float row = y + 38;
  // Makes three lines whatever the board holds, blank where entries run out, so the own line keeps
  // its place. An empty board says so in the first line. Rank 1, name Ann and value 320 give "1.
  // Ann  320".
  for (std::size_t i = 0; i < 3; ++i) {
    std::string line = i < board.top.size()
                           ? std::to_string(board.top[i].rank) + ". " + board.top[i].name + "  " +
                                 std::to_string(board.top[i].value)
                           : (i == 0 ? say("boards_no_entries", "No entries yet") : "");
    // The board's id is part of the name, as several boards share a column and their lines would
    // otherwise have equal names.
    MakeLabel("Top_" + board.id + "_" + std::to_string(i), column, {16, row, 424, 26}, line, 20,
              FontFace::Plain, TextAlign::MiddleLeft);
    row += 26;
  }
  std::string own = board.own ? say("boards_you", "You") + ": #" + std::to_string(board.own->rank) +
                                    "  " + std::to_string(board.own->value)
                              : say("boards_you_no_entry", "You: no entry yet");
  MakeLabel("Own_" + board.id, column, {16, row + 2, 424, 28}, own, 22, FontFace::Display,
            TextAlign::MiddleLeft)
      .color = GREEN;
}

// A sheet over the whole page leaves an achievement's note no room: it waits for the sheet to
// close (the trophies sheet lists it meanwhile).
void HoldAchievementNotes(GameObject& sheet) {
  sheet.AddComponent<AchievementToastSpot>().holds = true;
}

// "Signed in as NAME", or that nobody is.
std::string PlayerLine(const std::string& player) {
  const Words say = LanguageWords();
  // An empty name stands for nobody signed in. The + binds tighter than the ?:, so the name is
  // joined to the second text only.
  return player.empty() ? say("profile_not_signed_in", "Not signed in")
                        : say("profile_signed_in_as", "Signed in as") + " " + player;
}

// The leaderboard sheet's title, the player's line and its close button.
GameObject& MakeLeaderboardSheet(const std::string& player) {
  // MakeSheet sets this pointer through its reference parameter. The area's parent is taken as the
  // root, which the close button needs besides the sheet, so the pointer has to be set and the
  // area has to have a parent.
  GameObject* area = nullptr;
  GameObject& sheet = MakeSheet("LeaderboardScreen", {30, 40, 480, 880}, area);
  HoldAchievementNotes(sheet);
  GameObject& root = *area->Parent();
  MakeLabel("Title", sheet, {0, 20, 480, 60}, LanguageWords()("boards_title", "Leaderboards"), 46,
            FontFace::Display, TextAlign::MiddleCenter);
  MakeLabel("Player", sheet, {20, 80, 440, 30}, PlayerLine(player), 20, FontFace::Plain,
            TextAlign::MiddleCenter)
      .color = INK.WithAlpha(0.7f);
  AddCloseButton(sheet, root, "LeaderboardClose", 410);
  return sheet;
}

// Draws all three levels at once, in columns on the same spot, and lets the tabs choose which is
// on. Nothing is asked of the service after this call.
void ShowLeaderboardScreen(const std::string& player, const std::vector<BoardView>& boards) {
  GameObject& sheet = MakeLeaderboardSheet(player);

  std::array<Handle<GameObject>, 3> columns;
  for (std::size_t level = 0; level < 3; ++level) {
    GameObject& column =
        MakeRect(std::string("Level") + LEVEL_NAMES[level], sheet, 20, 200, 440, 660);
    columns[level] = column.GetHandle();
    float y = 0;
    for (const BoardView& board : boards) {
      // A board whose level is not 0, 1 or 2 matches no column and is not drawn.
      if (board.level != static_cast<int>(level)) continue;
      WriteBoard(column, board, y);
      y += 200;
    }
    // The sheet opens on the first level, matching no stored choice.
    column.SetActive(level == 0);
  }
  const std::array<Color, 3> colors{YELLOW, MINT, PINK};
  for (std::size_t level = 0; level < 3; ++level) {
    GameObject& tab =
        MakeNoteButton(std::string("Tab") + LEVEL_NAMES[level], sheet,
                       {20 + static_cast<float>(level) * 150, 120, 140, 60}, colors[level],
                       level == 1 ? 1.0f : -1.0f, LEVEL_NAMES[level], 26, LEVEL_KEYS[level]);
    // The handles are captured as a copy, since the local array ends with this function while the
    // tabs live on. Clicking tab 1 switches column 1 on and columns 0 and 2 off.
    OnClick(tab, [columns, level] {
      for (std::size_t k = 0; k < columns.size(); ++k)
        if (GameObject* c = columns[k].Get()) c->SetActive(k == level);
    });
  }
}

// Turns its object: the busy ring of the board browser.
class SpinningRing final : public engine::Behaviour {
 protected:
  // Unscaled time keeps the ring turning even when game time is slowed or stopped. The step
  // follows the frame's length, so the speed doesn't depend on the frame rate: a frame of 0.02 s
  // turns it by 5.4.
  void Update() override {
    if (auto* rect = gameObject().GetComponent<engine::ui::RectTransform>())
      rect->layout.rotation -= 270 * engine::Time::Current().unscaledDeltaTime;
  }
};

// The shared boards, one page at a time: the level, the board and the span are picked on three
// rows of tabs, and each pick asks the service for its page. A spinner turns until the answer; a
// service that can't be reached gets a line saying so. The player's own row is highlighted, in
// the top 10 or below it with the rows around it.
class BoardBrowser final : public engine::Behaviour {
 public:
  // The position of the daily board among the four board tabs, one past the three roles of
  // BOARD_NAMES. It must stay equal to the index of "BoardDaily" in BOARD_TABS.
  static constexpr int DAILY_ROLE = 3;
  // Has to be set before the first Pick, which calls it unchecked. It should answer each call
  // once: Show doesn't clear the area, so a second answer to the same request would be drawn over
  // the first.
  BoardLoader load;
  std::string player;
  Handle<GameObject> content;
  Handle<GameObject> spinner;
  // The last pick. Each tab changes one part and takes the other two from here.
  BoardChoice choice;
  // The tabs of the levels, the boards (four) and the spans (three); the picked ones are
  // written in full ink.
  std::array<std::array<Handle<GameObject>, 4>, 3> tabs;

  // The one path for every tab and for the opening page: it stores the choice, marks the tabs,
  // empties the rows, starts the ring and asks for the page.
  void Pick(BoardChoice picked) {
    choice = picked;
    // In the order of the rows of `tabs`. Levels and spans fill three of their four places; the
    // fourth handle stays empty and the null check passes over it.
    const std::array<int, 3> chosen{choice.level, choice.role, choice.span};
    for (std::size_t row = 0; row < tabs.size(); ++row)
      for (std::size_t i = 0; i < tabs[row].size(); ++i)
        if (GameObject* tab = tabs[row][i].Get())
          if (GameObject* label = tab->FindChild("Label"))
            if (auto* text = label->GetComponent<engine::ui::Text>())
              text->color = INK.WithAlpha(static_cast<int>(i) == chosen[row] ? 1.0f : 0.4f);
    // The day's board has no spans to pick.
    for (const Handle<GameObject>& span : tabs[2])
      if (GameObject* tab = span.Get()) tab->SetActive(choice.role != DAILY_ROLE);
    // The number goes up before the request, so answers can be told apart. Two quick picks get 1
    // and 2; when the answer to 1 arrives, requests_ is already 2 and it is dropped, whatever
    // order the answers come in.
    const int asked = ++requests_;
    // Clearing and starting the ring come before the request. A loader that answers at once,
    // inside the call, would otherwise have its rows wiped and the ring left turning.
    Clear();
    if (GameObject* ring = spinner.Get()) ring->SetActive(true);
    // The callback holds a handle, not `this`, because the sheet may be closed while the answer is
    // on its way.
    Handle<BoardBrowser> self = HandleOf(*this);
    load(choice, [self, asked](std::optional<BoardPage> page) {
      BoardBrowser* browser = self.Get();
      // An answer to an earlier pick, or to a closed screen, is dropped.
      if (browser == nullptr || asked != browser->requests_) return;
      browser->Show(page);
    });
  }

 private:
  void Clear() {
    GameObject* area = content.Get();
    if (area == nullptr) return;
    for (GameObject* child : area->Children()) engine::Destroy(*child);
  }

  // One line of a board: rank up to x 64, name from 76 to 316, score from there to 432. The
  // player's own row gets a yellow card and the display face.
  void Row(GameObject& area, const std::string& name, const BoardEntry& entry, float y, bool own) {
    GameObject& row = MakeRect(name, area, 0, y, 440, 30);
    if (own) MakeCard(row, YELLOW, 0.1f, 0, 0.0f);
    MakeLabel("Rank", row, {8, 0, 56, 30}, std::to_string(entry.rank) + ".", 20, FontFace::Plain,
              TextAlign::MiddleRight);
    MakeLabel("Name", row, {76, 0, 240, 30}, entry.name, 20,
              own ? FontFace::Display : FontFace::Plain, TextAlign::MiddleLeft);
    MakeLabel("Score", row, {316, 0, 116, 30}, std::to_string(entry.value), 20, FontFace::Plain,
              TextAlign::MiddleRight);
  }

  // Draws the answer to the current pick into the area Pick has emptied. The cases go from least
  // to most: no answer, an empty board, a board without the player, and one with the player in or
  // below the top.
  void Show(const std::optional<BoardPage>& page) {
    if (GameObject* ring = spinner.Get()) ring->SetActive(false);
    GameObject* area = content.Get();
    if (area == nullptr) return;
    // Comes before the test for an unreachable service, so this device's own best still shows when
    // there is no page to rank it on.
    if (page && page->deviceBest) DeviceLine(*area, *page);
    const Words say = LanguageWords();
    // No page at all and a page marked as not reached are treated alike.
    if (!page || !page->reached) {
      MakeLabel("Unreachable", *area, {0, 0, 440, 34},
                say("device_unreachable", "The games service can't be reached."), 22,
                FontFace::Plain, TextAlign::MiddleCenter)
          .color = INK.WithAlpha(0.8f);
      MakeLabel("TryLater", *area, {0, 34, 440, 30}, say("device_try_later", "Try again later."),
                20, FontFace::Plain, TextAlign::MiddleCenter)
          .color = INK.WithAlpha(0.6f);
      return;
    }
    float y = 0;
    // Only a page with a day gets this heading, and it moves the rows down by 34.
    if (page->day) {
      MakeLabel("Day", *area, {0, 0, 440, 30},
                say("boards_day", "Day") + " #" + std::to_string(*page->day), 22, FontFace::Display,
                TextAlign::MiddleLeft);
      y = 34;
    }
    // Ends here even if the page carries an own row: with no top there is nothing to compare it
    // with.
    if (page->top.empty()) {
      MakeLabel("Empty", *area, {0, y, 440, 40}, say("boards_no_entries", "No entries yet"), 22,
                FontFace::Plain, TextAlign::MiddleCenter);
      Yesterday(*area, *page, y + 44);
      return;
    }
    // own is an index into `around`, not into `top`, and has to be within its size. The pointer
    // stays good as long as the page does, which is through this call.
    const BoardEntry* own = page->own ? &page->around[*page->own] : nullptr;
    bool ownInTop = false;
    for (std::size_t i = 0; i < page->top.size(); ++i) {
      const BoardEntry& entry = page->top[i];
      // The player is found in the top by name, because the index fits only the other list. This
      // marks a single row as long as the names on a board differ.
      const bool mine = own != nullptr && entry.name == own->name;
      ownInTop = ownInTop || mine;
      Row(*area, "Top_" + std::to_string(i), entry, y, mine);
      y += 32;
    }
    // Two reasons for having no own row: nobody is signed in, or the player has no entry on this
    // board. The line takes y + 10 to y + 40, so what follows starts at y + 44.
    if (own == nullptr) {
      MakeLabel("Own", *area, {8, y + 10, 432, 30},
                player.empty() ? say("boards_sign_in_own", "Sign in to see your own row")
                               : say("boards_you_no_entry", "You: no entry yet"),
                20, FontFace::Plain, TextAlign::MiddleLeft)
          .color = INK.WithAlpha(0.7f);
      Yesterday(*area, *page, y + 44);
      return;
    }
    // Below the top, a gap mark and then the rows around the player. With ten rows in the top and
    // no day, the gap stands at 320 and these rows begin at 354.
    if (!ownInTop) {
      MakeLabel("Gap", *area, {0, y, 440, 30}, "···", 22, FontFace::Plain, TextAlign::MiddleCenter);
      y += 34;
      for (std::size_t i = 0; i < page->around.size(); ++i) {
        // Compares an optional with an index: true only where own has a value and it equals i, so
        // one row is highlighted.
        Row(*area, "Around_" + std::to_string(i), page->around[i], y, page->own == i);
        y += 32;
      }
    }
    Yesterday(*area, *page, y + 8);
  }

  // At the foot of the high-score board, the rounds this device played that no service ranked.
  static void DeviceLine(GameObject& area, const BoardPage& page) {
    // The caller checks that deviceBest has a value before coming here. A best of 420 in one round
    // reads "This device, not ranked: best 420 · 1 round".
    const Words say = LanguageWords();
    const std::string line =
        say("boards_device", "This device, not ranked:") + " " + say("boards_device_best", "best") +
        " " + std::to_string(*page.deviceBest) + " · " + std::to_string(page.deviceRounds) + " " +
        (page.deviceRounds == 1 ? say("boards_device_round", "round")
                                : say("boards_device_rounds", "rounds"));
    // A fixed place, not one after the rows: 486 + 30 = 516 stays just inside the area's height of
    // 520.
    ui::Text& text = MakeLabel("DeviceBest", area, {8, 486, 432, 30}, line, 18, FontFace::Plain,
                               TextAlign::MiddleLeft);
    text.color = INK.WithAlpha(0.7f);
    // The line is put together from several translated parts, so its length varies with the
    // language and the numbers.
    text.gameObject().AddComponent<FitText>();
  }

  // Under the day's board, yesterday's best three.
  void Yesterday(GameObject& area, const BoardPage& page, float y) {
    // Show calls this for each page it could reach, so the test for a day is made here once
    // instead of at every call.
    if (!page.day) return;
    const Words say = LanguageWords();
    std::string line = say("boards_yesterday", "Yesterday:");
    // Stops at three or at the end of a shorter list. Two entries give a line such as "Yesterday:
    // 1. Ann 90 2. Bo 70".
    for (std::size_t i = 0; i < page.earlier.size() && i < 3; ++i)
      line += " " + std::to_string(page.earlier[i].rank) + ". " + page.earlier[i].name + " " +
              std::to_string(page.earlier[i].value);
    if (page.earlier.empty()) line += " " + say("boards_yesterday_none", "no entries");
    MakeLabel("Yesterday", area, {8, y, 432, 28}, line, 18, FontFace::Plain, TextAlign::MiddleLeft)
        .color = INK.WithAlpha(0.7f);
  }

  // The number of the latest request. It only goes up, and an answer counts only while its number
  // equals this one.
  int requests_ = 0;
};

// Puts the browser together: sheet, row area, ring and three rows of tabs. All handles are in
// place before the first Pick at the end uses them.
void ShowBoardBrowser(const std::string& player, BoardLoader load) {
  GameObject& sheet = MakeLeaderboardSheet(player);
  GameObject& content = MakeRect("BoardRows", sheet, 20, 320, 440, 520);
  GameObject& ring = MakeSpinnerRing("BoardSpinner", sheet, 200, 420);
  ring.AddComponent<SpinningRing>();
  // The component sits on the sheet itself, so it goes when the sheet does, and the handles held
  // by tabs and pending answers then give null.
  auto& browser = sheet.AddComponent<BoardBrowser>();
  browser.load = std::move(load);
  browser.player = player;
  browser.content = content.GetHandle();
  browser.spinner = ring.GetHandle();
  Handle<BoardBrowser> target = HandleOf(browser);

  const std::array<Color, 3> colors{YELLOW, MINT, PINK};
  static constexpr std::array<const char*, 3> SPAN_NAMES{"All time", "This week", "Today"};
  static constexpr std::array<const char*, 3> SPAN_KEYS{"boards_all_time", "boards_this_week",
                                                        "boards_today"};
  static constexpr std::array<const char*, 3> SPAN_TABS{"SpanAll", "SpanWeek", "SpanDay"};
  static constexpr std::array<const char*, 4> BOARD_TABS{"BoardHighScore", "BoardMatches",
                                                         "BoardRanking", "BoardDaily"};
  static constexpr std::array<const char*, 4> BOARD_TAB_NAMES{"High score", "Matches", "Ranking",
                                                              "Daily"};
  static constexpr std::array<const char*, 4> BOARD_TAB_KEYS{
      "boards_tab_high_score", "boards_tab_matches", "boards_tab_ranking", "boards_tab_daily"};
  // Levels and spans share this loop since both have three tabs in the same columns: 20, 170 and
  // 320, the last ending at 460, level with the right edge of the rows.
  for (std::size_t i = 0; i < 3; ++i) {
    const float x = 20 + static_cast<float>(i) * 150;
    const float tilt = i == 1 ? 1.0f : -1.0f;
    GameObject& level =
        MakeNoteButton(std::string("Tab") + LEVEL_NAMES[i], sheet, {x, 120, 140, 56}, colors[i],
                       tilt, LEVEL_NAMES[i], 24, LEVEL_KEYS[i]);
    browser.tabs[0][i] = level.GetHandle();
    // The other two parts are read from the browser at the click, not captured now, so changing
    // the level keeps the board and span picked since.
    OnClick(level, [target, i] {
      if (BoardBrowser* b = target.Get())
        b->Pick({static_cast<int>(i), b->choice.role, b->choice.span});
    });
    GameObject& span = MakeNoteButton(SPAN_TABS[i], sheet, {x, 248, 140, 48}, WHITE, tilt,
                                      SPAN_NAMES[i], 20, SPAN_KEYS[i]);
    browser.tabs[2][i] = span.GetHandle();
    OnClick(span, [target, i] {
      if (BoardBrowser* b = target.Get())
        b->Pick({b->choice.level, b->choice.role, static_cast<int>(i)});
    });
  }
  // Four tabs in the width of three: steps of 112 and a width of 104 put the last at 356, ending
  // at 460 like the rows above and below.
  for (std::size_t i = 0; i < BOARD_TABS.size(); ++i) {
    const float x = 20 + static_cast<float>(i) * 112;
    GameObject& board =
        MakeNoteButton(BOARD_TABS[i], sheet, {x, 186, 104, 52}, BLUE, i % 2 == 0 ? 1.0f : -1.0f,
                       BOARD_TAB_NAMES[i], 20, BOARD_TAB_KEYS[i]);
    browser.tabs[1][i] = board.GetHandle();
    // Four tabs share the row: a longer name in another language shrinks into its tab.
    if (GameObject* label = board.FindChild("Label")) label->AddComponent<FitText>();
    OnClick(board, [target, i] {
      if (BoardBrowser* b = target.Get())
        b->Pick({b->choice.level, static_cast<int>(i), b->choice.span});
    });
  }
  // Opens on the first level, the high scores and all time. It has to come last: it needs the
  // loader, the area and the ring, and inks the tabs made above.
  browser.Pick({0, 0, 0});
}

// The id is also the key of the translated title, with the registered title as the fallback. An id
// that isn't registered is shown as it is.
std::string Title(const std::string& id) {
  for (const AchievementInfo& achievement : GameRegistration::ACHIEVEMENTS)
    if (achievement.id == id) return LocalizationManager::TextOr(id, achievement.title);
  return id;
}

// Formats seconds since the Unix epoch as day, short month name and year in the device's time
// zone. A time that can't be converted gives an empty text.
std::string DateOf(std::int64_t seconds) {
  std::time_t at = static_cast<std::time_t>(seconds);
  // localtime_r fills this local value; plain localtime would return a buffer shared with other
  // callers.
  std::tm parts{};
  if (localtime_r(&at, &parts) == nullptr) return {};
  char text[32];
  // strftime returns the length written, or 0 if the text doesn't fit, so the string below is then
  // empty and never reads unset characters.
  std::size_t size = std::strftime(text, sizeof text, "%d %b %Y", &parts);
  return std::string(text, size);
}

void ShowAchievementScreen(const std::string& player, const std::vector<AchievementState>& list) {
  GameObject* area = nullptr;
  GameObject& sheet = MakeSheet("AchievementScreen", {30, 40, 480, 880}, area);
  HoldAchievementNotes(sheet);
  AddCloseButton(sheet, *area->Parent(), "AchievementClose", 410);
  const Words say = LanguageWords();
  MakeLabel("Title", sheet, {0, 20, 480, 60}, say("achievements_title", "Achievements"), 46,
            FontFace::Display, TextAlign::MiddleCenter);
  MakeLabel("Player", sheet, {20, 80, 440, 30}, PlayerLine(player), 20, FontFace::Plain,
            TextAlign::MiddleCenter)
      .color = INK.WithAlpha(0.7f);
  // Rows are 64 high in steps of 72. Ten of them end at 124 + 9 * 72 + 64 = 836; an eleventh would
  // end at 908, past the sheet's height of 880.
  float y = 124;
  for (const AchievementState& achievement : list) {
    // The presence of a time is what makes an achievement unlocked. Card, mark, ink, state and
    // date all follow from it.
    bool unlocked = achievement.unlockedAt.has_value();
    GameObject& row = MakeRect("Achievement_" + achievement.id, sheet, 24, y, 432, 64);
    MakeCard(row, unlocked ? YELLOW : WHITE.WithAlpha(0.6f), 0.15f, unlocked ? 2.0f : 0.0f, 0.15f);
    MakeLabel("Mark", row, {8, 0, 52, 64}, unlocked ? "★" : "○", 32, FontFace::Plain,
              TextAlign::MiddleCenter)
        .color = unlocked ? INK : INK.WithAlpha(0.4f);
    MakeLabel("Name", row, {64, 6, 360, 32}, Title(achievement.id), 26, FontFace::Display,
              TextAlign::MiddleLeft)
        .color = unlocked ? INK : INK.WithAlpha(0.5f);
    MakeLabel(
        "State_" + achievement.id, row, {64, 36, 110, 24},
        unlocked ? say("achievement_unlocked", "Unlocked") : say("achievement_locked", "Locked"),
        17, FontFace::Plain, TextAlign::MiddleLeft)
        .color = INK.WithAlpha(0.6f);
    // The time is read only for an unlocked achievement; a locked one has none, and its label
    // stays blank.
    MakeLabel("Date_" + achievement.id, row, {174, 36, 250, 24},
              unlocked ? DateOf(*achievement.unlockedAt) : "", 17, FontFace::Plain,
              TextAlign::MiddleLeft)
        .color = INK.WithAlpha(0.6f);
    y += 72;
  }
}

// Keeps no state of its own: each method hands its data on and returns, and answers come back
// through the callbacks it was given.
class NotebookServiceScreens final : public GamesServiceScreens {
 public:
  void AskDisplayName(std::function<void(std::optional<std::string>)> done) override {
    // Uses the sign-in dialog with its flag off and passes on only the text of the answer. No
    // answer stays no answer, so the caller can tell it from an empty name.
    ShowSignInDialog(false, [done = std::move(done)](std::optional<SignInAnswer> answer) {
      done(answer ? std::optional<std::string>(answer->text) : std::nullopt);
    });
  }
  void AskSignIn(std::function<void(std::optional<SignInAnswer>)> done) override {
    ShowSignInDialog(true, std::move(done));
  }
  void AskNewName(const std::string& current,
                  std::function<void(std::optional<std::string>)> done) override {
    ShowRenameDialog(current, std::move(done));
  }
  void ShowRenamed(const RenameAnswer& answer) override {
    const Words say = LanguageWords();
    switch (answer.outcome) {
      // The names asked for and given are compared to choose the second line: equal, it speaks of
      // the boards; asked Ann but given Ann2, it quotes "Ann" as taken.
      case RenameAnswer::Outcome::Renamed:
        // A name another player has comes back with a number: the player reads why.
        ShowNotice("RenamedNotice", say("renamed_title", "Renamed"),
                   {say("renamed_now", "You are now") + " " + answer.name,
                    answer.name == answer.asked
                        ? say("renamed_boards", "Every board shows the new name.")
                        : "\"" + answer.asked + "\" " +
                              say("renamed_taken", "was taken, so a number was added.")});
        return;
      // Shares its title with the unreachable case below; only the lines tell the player whether
      // to choose another name or to try later.
      case RenameAnswer::Outcome::Refused:
        ShowNotice("RenamedNotice", say("rename_refused_title", "Not renamed"),
                   {say("signin_error", "That name can't be used"),
                    say("signin_rule", "Letters, digits and blanks, 1 to 20")});
        return;
      case RenameAnswer::Outcome::Unreachable:
        ShowNotice("RenamedNotice", say("rename_refused_title", "Not renamed"),
                   {say("device_unreachable", "The games service can't be reached."),
                    say("device_try_later", "Try again later.")});
        return;
    }
  }
  // The code is passed on even when it is absent, so the sheet has to handle having none.
  void ShowDeviceCode(std::optional<std::string> code, int expiresSeconds) override {
    ShowDeviceCodeSheet(std::move(code), expiresSeconds);
  }
  void ShowCodeRefused(bool unreachable) override {
    const Words say = LanguageWords();
    // The flag picks both lines together, so the reason and the advice always match.
    ShowNotice("CodeRefusedNotice", say("code_refused_title", "Not signed in"),
               {unreachable ? say("device_unreachable", "The games service can't be reached.")
                            : say("code_refused", "That code is unknown, used or expired."),
                unreachable ? say("device_try_later", "Try again later.")
                            : say("code_refused_again", "Ask the other device for a new one.")});
  }
  // The boards are only read while the sheet is drawn, so they need not be kept after this
  // returns.
  void ShowLeaderboards(const std::string& player, std::vector<BoardView> boards) override {
    ShowLeaderboardScreen(player, boards);
  }
  // The loader is moved in because the browser keeps it and calls it again at each pick.
  void BrowseLeaderboards(const std::string& player, BoardLoader load) override {
    ShowBoardBrowser(player, std::move(load));
  }
  void ShowAchievements(const std::string& player,
                        std::vector<AchievementState> achievements) override {
    ShowAchievementScreen(player, achievements);
  }
};

}  // namespace

// Callers get the interface only; the class itself can't be named outside this source.
std::shared_ptr<GamesServiceScreens> MakeGamesServiceScreens() {
  return std::make_shared<NotebookServiceScreens>();
}

}  // namespace screens
