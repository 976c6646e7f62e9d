#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/screens/overlays.h"
#include "core/rules/display_name.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "services/gpg_slds.h"
#include "shell/back_key.h"

namespace screens {

namespace {

using namespace notebook;

// The sign-in dialog's answer, given once: a name, or none when closed without one (the
// cancel button, or the scene being replaced under it).
class SignInDialog final : public engine::Behaviour {
 public:
  std::function<void(std::optional<std::string>)> done;
  Handle<ui::InputField> field;
  Handle<GameObject> error;

  void Confirm() {
    ui::InputField* input = field.Get();
    std::optional<std::string> name = input ? CleanDisplayName(input->text()) : std::nullopt;
    if (!name) {
      if (GameObject* e = error.Get()) e->SetActive(true);
      return;
    }
    Answer(std::move(name));
  }
  void Cancel() { Answer(std::nullopt); }

 protected:
  void OnDestroy() override {
    if (done) std::exchange(done, nullptr)(std::nullopt);
  }

 private:
  void Answer(std::optional<std::string> name) {
    auto answer = std::exchange(done, nullptr);
    engine::Destroy(gameObject());
    if (answer) answer(std::move(name));
  }
};

// A sheet over the screen; the back key closes it (destroys it, unless told otherwise).
GameObject& MakeSheet(const std::string& name, Rect at, GameObject*& area) {
  GameObject& root = GameObject::Create(name);
  area = &MakeOverlay(root, ORDER_SERVICE);
  root.AddComponent<BackKeyLayer>().order = ORDER_SERVICE;
  auto& dim = root.AddComponent<ui::Image>();
  dim.color = Color{0.1f, 0.1f, 0.15f, 0.45f};
  GameObject& sheet = MakeRect("Sheet", *area, at.x, at.y, at.width, at.height);
  MakeCard(sheet, PAPER, 0.04f, 4, 0.25f);
  return sheet;
}

void AddCloseButton(GameObject& sheet, GameObject& root, const std::string& name, float x) {
  GameObject& shut = MakeRoundButton(name, sheet, {x, 14, 56, 56}, "✕", WHITE, 26);
  Handle<GameObject> target = root.GetHandle();
  OnClick(shut, [target] {
    if (GameObject* live = target.Get()) engine::Destroy(live);
  });
}

void ShowSignInDialog(std::function<void(std::optional<std::string>)> done) {
  GameObject* area = nullptr;
  GameObject& sheet = MakeSheet("SignInDialog", {50, 280, 440, 380}, area);
  GameObject& root = *area->Parent();
  MakeLabel("Title", sheet, {0, 24, 440, 60}, "Sign in", 44, FontFace::Display,
            TextAlign::MiddleCenter);
  MakeLabel("Caption", sheet, {40, 96, 360, 30}, "Your name on the leaderboards", 20,
            FontFace::Plain, TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.7f);

  GameObject& box = MakeRect("SignInName", sheet, 40, 130, 360, 64);
  MakeCard(box, WHITE, 0.12f, 2, 0.12f);
  ui::Text& text = MakeLabel("Text", box, {14, 0, 332, 60}, "", 30);
  ui::Text& hint = MakeLabel("Placeholder", box, {14, 0, 332, 60}, "Type a name", 24,
                             FontFace::Plain, TextAlign::MiddleLeft);
  hint.color = INK.WithAlpha(0.4f);
  auto& field = box.AddComponent<ui::InputField>();
  field.textComponent = HandleOf(text);
  field.placeholder = HandleOf<ui::Graphic>(hint);
  field.characterLimit = 20;

  MakeLabel("Rule", sheet, {40, 200, 360, 26}, "Letters, digits and blanks, 1 to 20", 17,
            FontFace::Plain, TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.55f);
  GameObject& error = MakeRect("SignInError", sheet, 40, 228, 360, 30);
  MakeLabel("Text", error, {0, 0, 360, 30}, "That name can't be used", 19, FontFace::Plain,
            TextAlign::MiddleLeft)
      .color = RED;
  error.SetActive(false);

  auto& dialog = root.AddComponent<SignInDialog>();
  root.GetComponent<BackKeyLayer>()->close = [target = HandleOf(dialog)] {
    if (SignInDialog* d = target.Get()) d->Cancel();
  };
  dialog.done = std::move(done);
  dialog.field = HandleOf(field);
  dialog.error = error.GetHandle();
  Handle<SignInDialog> target = HandleOf(dialog);
  GameObject& ok =
      MakeNoteButton("SignInOk", sheet, {240, 282, 160, 64}, YELLOW, 1.5f, "Sign in", 26);
  OnClick(ok, target, &SignInDialog::Confirm);
  GameObject& cancel =
      MakeNoteButton("SignInCancel", sheet, {40, 282, 160, 64}, BLUE, -1.5f, "Not now", 26);
  OnClick(cancel, target, &SignInDialog::Cancel);
  field.onSubmit.Add([target](const std::string&) {
    if (SignInDialog* d = target.Get()) d->Confirm();
  });
  field.onValueChanged.Add([error = error.GetHandle()](const std::string&) {
    if (GameObject* e = error.Get()) e->SetActive(false);
  });
  field.ActivateInputField();
}

constexpr std::array<const char*, 3> LEVEL_NAMES{"Baby", "Student", "Genius"};
constexpr std::array<const char*, 3> BOARD_NAMES{"High score", "Total matches", "Ranking"};

void WriteBoard(GameObject& column, const BoardView& board, float y) {
  MakeLabel("Name", column, {0, y, 440, 34}, BOARD_NAMES[static_cast<std::size_t>(board.role)], 28,
            FontFace::Display, TextAlign::MiddleLeft);
  float row = y + 38;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string line = i < board.top.size()
                           ? std::to_string(board.top[i].rank) + ". " + board.top[i].name + "  " +
                                 std::to_string(board.top[i].value)
                           : (i == 0 ? "No entries yet" : "");
    MakeLabel("Top_" + board.id + "_" + std::to_string(i), column, {16, row, 424, 26}, line, 20,
              FontFace::Plain, TextAlign::MiddleLeft);
    row += 26;
  }
  std::string own = board.own ? "You: #" + std::to_string(board.own->rank) + "  " +
                                    std::to_string(board.own->value)
                              : "You: no entry yet";
  MakeLabel("Own_" + board.id, column, {16, row + 2, 424, 28}, own, 22, FontFace::Display,
            TextAlign::MiddleLeft)
      .color = GREEN;
}

// The leaderboard sheet's title, the player's line and its close button.
GameObject& MakeLeaderboardSheet(const std::string& player) {
  GameObject* area = nullptr;
  GameObject& sheet = MakeSheet("LeaderboardScreen", {30, 40, 480, 880}, area);
  GameObject& root = *area->Parent();
  MakeLabel("Title", sheet, {0, 20, 480, 60}, "Leaderboards", 46, FontFace::Display,
            TextAlign::MiddleCenter);
  MakeLabel("Player", sheet, {20, 80, 440, 30},
            player.empty() ? "Not signed in" : "Signed in as " + player, 20, FontFace::Plain,
            TextAlign::MiddleCenter)
      .color = INK.WithAlpha(0.7f);
  AddCloseButton(sheet, root, "LeaderboardClose", 410);
  return sheet;
}

void ShowLeaderboardScreen(const std::string& player, const std::vector<BoardView>& boards) {
  GameObject& sheet = MakeLeaderboardSheet(player);

  std::array<Handle<GameObject>, 3> columns;
  for (std::size_t level = 0; level < 3; ++level) {
    GameObject& column =
        MakeRect(std::string("Level") + LEVEL_NAMES[level], sheet, 20, 200, 440, 660);
    columns[level] = column.GetHandle();
    float y = 0;
    for (const BoardView& board : boards) {
      if (board.level != static_cast<int>(level)) continue;
      WriteBoard(column, board, y);
      y += 200;
    }
    column.SetActive(level == 0);
  }
  const std::array<Color, 3> colors{YELLOW, MINT, PINK};
  for (std::size_t level = 0; level < 3; ++level) {
    GameObject& tab =
        MakeNoteButton(std::string("Tab") + LEVEL_NAMES[level], sheet,
                       {20 + static_cast<float>(level) * 150, 120, 140, 60}, colors[level],
                       level == 1 ? 1.0f : -1.0f, LEVEL_NAMES[level], 26);
    OnClick(tab, [columns, level] {
      for (std::size_t k = 0; k < columns.size(); ++k)
        if (GameObject* c = columns[k].Get()) c->SetActive(k == level);
    });
  }
}

// Turns its object: the busy ring of the board browser.
class SpinningRing final : public engine::Behaviour {
 protected:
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
  static constexpr int DAILY_ROLE = 3;
  BoardLoader load;
  std::string player;
  Handle<GameObject> content;
  Handle<GameObject> spinner;
  BoardChoice choice;
  // The tabs of the levels, the boards (four) and the spans (three); the picked ones are
  // written in full ink.
  std::array<std::array<Handle<GameObject>, 4>, 3> tabs;

  void Pick(BoardChoice picked) {
    choice = picked;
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
    const int asked = ++requests_;
    Clear();
    if (GameObject* ring = spinner.Get()) ring->SetActive(true);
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

  void Show(const std::optional<BoardPage>& page) {
    if (GameObject* ring = spinner.Get()) ring->SetActive(false);
    GameObject* area = content.Get();
    if (area == nullptr) return;
    if (!page) {
      MakeLabel("Unreachable", *area, {0, 0, 440, 34}, "The games service can't be reached.", 22,
                FontFace::Plain, TextAlign::MiddleCenter)
          .color = INK.WithAlpha(0.8f);
      MakeLabel("TryLater", *area, {0, 34, 440, 30}, "Try again later.", 20, FontFace::Plain,
                TextAlign::MiddleCenter)
          .color = INK.WithAlpha(0.6f);
      return;
    }
    float y = 0;
    if (page->day) {
      MakeLabel("Day", *area, {0, 0, 440, 30}, "Day #" + std::to_string(*page->day), 22,
                FontFace::Display, TextAlign::MiddleLeft);
      y = 34;
    }
    if (page->top.empty()) {
      MakeLabel("Empty", *area, {0, y, 440, 40}, "No entries yet", 22, FontFace::Plain,
                TextAlign::MiddleCenter);
      Yesterday(*area, *page, y + 44);
      return;
    }
    const BoardEntry* own = page->own ? &page->around[*page->own] : nullptr;
    bool ownInTop = false;
    for (std::size_t i = 0; i < page->top.size(); ++i) {
      const BoardEntry& entry = page->top[i];
      const bool mine = own != nullptr && entry.name == own->name;
      ownInTop = ownInTop || mine;
      Row(*area, "Top_" + std::to_string(i), entry, y, mine);
      y += 32;
    }
    if (own == nullptr) {
      MakeLabel("Own", *area, {8, y + 10, 432, 30},
                player.empty() ? "Sign in to see your own row" : "You: no entry yet", 20,
                FontFace::Plain, TextAlign::MiddleLeft)
          .color = INK.WithAlpha(0.7f);
      Yesterday(*area, *page, y + 44);
      return;
    }
    if (!ownInTop) {
      MakeLabel("Gap", *area, {0, y, 440, 30}, "···", 22, FontFace::Plain, TextAlign::MiddleCenter);
      y += 34;
      for (std::size_t i = 0; i < page->around.size(); ++i) {
        Row(*area, "Around_" + std::to_string(i), page->around[i], y, page->own == i);
        y += 32;
      }
    }
    Yesterday(*area, *page, y + 8);
  }

  // Under the day's board, yesterday's best three.
  void Yesterday(GameObject& area, const BoardPage& page, float y) {
    if (!page.day) return;
    std::string line = "Yesterday:";
    for (std::size_t i = 0; i < page.earlier.size() && i < 3; ++i)
      line += " " + std::to_string(page.earlier[i].rank) + ". " + page.earlier[i].name + " " +
              std::to_string(page.earlier[i].value);
    if (page.earlier.empty()) line += " no entries";
    MakeLabel("Yesterday", area, {8, y, 432, 28}, line, 18, FontFace::Plain, TextAlign::MiddleLeft)
        .color = INK.WithAlpha(0.7f);
  }

  int requests_ = 0;
};

void ShowBoardBrowser(const std::string& player, BoardLoader load) {
  GameObject& sheet = MakeLeaderboardSheet(player);
  GameObject& content = MakeRect("BoardRows", sheet, 20, 320, 440, 520);
  GameObject& ring = MakeSpinnerRing("BoardSpinner", sheet, 200, 420);
  ring.AddComponent<SpinningRing>();
  auto& browser = sheet.AddComponent<BoardBrowser>();
  browser.load = std::move(load);
  browser.player = player;
  browser.content = content.GetHandle();
  browser.spinner = ring.GetHandle();
  Handle<BoardBrowser> target = HandleOf(browser);

  const std::array<Color, 3> colors{YELLOW, MINT, PINK};
  static constexpr std::array<const char*, 3> SPAN_NAMES{"All time", "This week", "Today"};
  static constexpr std::array<const char*, 3> SPAN_TABS{"SpanAll", "SpanWeek", "SpanDay"};
  static constexpr std::array<const char*, 4> BOARD_TABS{"BoardHighScore", "BoardMatches",
                                                         "BoardRanking", "BoardDaily"};
  static constexpr std::array<const char*, 4> BOARD_TAB_NAMES{"High score", "Matches", "Ranking",
                                                              "Daily"};
  for (std::size_t i = 0; i < 3; ++i) {
    const float x = 20 + static_cast<float>(i) * 150;
    const float tilt = i == 1 ? 1.0f : -1.0f;
    GameObject& level = MakeNoteButton(std::string("Tab") + LEVEL_NAMES[i], sheet,
                                       {x, 120, 140, 56}, colors[i], tilt, LEVEL_NAMES[i], 24);
    browser.tabs[0][i] = level.GetHandle();
    OnClick(level, [target, i] {
      if (BoardBrowser* b = target.Get())
        b->Pick({static_cast<int>(i), b->choice.role, b->choice.span});
    });
    GameObject& span =
        MakeNoteButton(SPAN_TABS[i], sheet, {x, 248, 140, 48}, WHITE, tilt, SPAN_NAMES[i], 20);
    browser.tabs[2][i] = span.GetHandle();
    OnClick(span, [target, i] {
      if (BoardBrowser* b = target.Get())
        b->Pick({b->choice.level, b->choice.role, static_cast<int>(i)});
    });
  }
  for (std::size_t i = 0; i < BOARD_TABS.size(); ++i) {
    const float x = 20 + static_cast<float>(i) * 112;
    GameObject& board = MakeNoteButton(BOARD_TABS[i], sheet, {x, 186, 104, 52}, BLUE,
                                       i % 2 == 0 ? 1.0f : -1.0f, BOARD_TAB_NAMES[i], 20);
    browser.tabs[1][i] = board.GetHandle();
    OnClick(board, [target, i] {
      if (BoardBrowser* b = target.Get())
        b->Pick({b->choice.level, static_cast<int>(i), b->choice.span});
    });
  }
  browser.Pick({0, 0, 0});
}

std::string Title(const std::string& id) {
  for (const AchievementInfo& achievement : GameRegistration::ACHIEVEMENTS)
    if (achievement.id == id) return std::string(achievement.title);
  return id;
}

std::string DateOf(std::int64_t seconds) {
  std::time_t at = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (localtime_r(&at, &parts) == nullptr) return {};
  char text[32];
  std::size_t size = std::strftime(text, sizeof text, "%d %b %Y", &parts);
  return std::string(text, size);
}

void ShowAchievementScreen(const std::string& player, const std::vector<AchievementState>& list) {
  GameObject* area = nullptr;
  GameObject& sheet = MakeSheet("AchievementScreen", {30, 40, 480, 880}, area);
  AddCloseButton(sheet, *area->Parent(), "AchievementClose", 410);
  MakeLabel("Title", sheet, {0, 20, 480, 60}, "Achievements", 46, FontFace::Display,
            TextAlign::MiddleCenter);
  MakeLabel("Player", sheet, {20, 80, 440, 30},
            player.empty() ? "Not signed in" : "Signed in as " + player, 20, FontFace::Plain,
            TextAlign::MiddleCenter)
      .color = INK.WithAlpha(0.7f);
  float y = 124;
  for (const AchievementState& achievement : list) {
    bool unlocked = achievement.unlockedAt.has_value();
    GameObject& row = MakeRect("Achievement_" + achievement.id, sheet, 24, y, 432, 64);
    MakeCard(row, unlocked ? YELLOW : WHITE.WithAlpha(0.6f), 0.15f, unlocked ? 2.0f : 0.0f, 0.15f);
    MakeLabel("Mark", row, {8, 0, 52, 64}, unlocked ? "★" : "○", 32, FontFace::Plain,
              TextAlign::MiddleCenter)
        .color = unlocked ? INK : INK.WithAlpha(0.4f);
    MakeLabel("Name", row, {64, 6, 360, 32}, Title(achievement.id), 26, FontFace::Display,
              TextAlign::MiddleLeft)
        .color = unlocked ? INK : INK.WithAlpha(0.5f);
    MakeLabel("State_" + achievement.id, row, {64, 36, 110, 24}, unlocked ? "Unlocked" : "Locked",
              17, FontFace::Plain, TextAlign::MiddleLeft)
        .color = INK.WithAlpha(0.6f);
    MakeLabel("Date_" + achievement.id, row, {174, 36, 250, 24},
              unlocked ? DateOf(*achievement.unlockedAt) : "", 17, FontFace::Plain,
              TextAlign::MiddleLeft)
        .color = INK.WithAlpha(0.6f);
    y += 72;
  }
}

class NotebookServiceScreens final : public GamesServiceScreens {
 public:
  void AskDisplayName(std::function<void(std::optional<std::string>)> done) override {
    ShowSignInDialog(std::move(done));
  }
  void ShowLeaderboards(const std::string& player, std::vector<BoardView> boards) override {
    ShowLeaderboardScreen(player, boards);
  }
  void BrowseLeaderboards(const std::string& player, BoardLoader load) override {
    ShowBoardBrowser(player, std::move(load));
  }
  void ShowAchievements(const std::string& player,
                        std::vector<AchievementState> achievements) override {
    ShowAchievementScreen(player, achievements);
  }
};

}  // namespace

std::shared_ptr<GamesServiceScreens> MakeGamesServiceScreens() {
  return std::make_shared<NotebookServiceScreens>();
}

}  // namespace screens
