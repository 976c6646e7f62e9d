#include <algorithm>
#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/screens/overlays.h"
#include "core/rules/display_name.h"
#include "engine/core/behaviour.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "services/gpg_slds.h"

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

GameObject& MakeSheet(const std::string& name, Rect at, GameObject*& area) {
  GameObject& root = GameObject::Create(name);
  area = &MakeOverlay(root, ORDER_SERVICE);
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
constexpr std::array<const char*, 4> BOARD_NAMES{"High score", "Total matches", "Ranking",
                                                 "Today's board"};
// A board's height on the screen: its name, three rows, the player's own, yesterday's best.
constexpr float BOARD_STEP = 166;

void WriteBoard(GameObject& column, const BoardView& board, float y) {
  const std::size_t role = std::min<std::size_t>(static_cast<std::size_t>(board.role), 3);
  MakeLabel("Name", column, {0, y, 440, 34},
            board.caption.empty() ? BOARD_NAMES[role] : board.caption, 28, FontFace::Display,
            TextAlign::MiddleLeft);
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
  if (board.role != 3) return;
  std::string earlier = "Yesterday:";
  for (std::size_t i = 0; i < board.earlier.size() && i < 3; ++i)
    earlier += " " + std::to_string(board.earlier[i].rank) + ". " + board.earlier[i].name + " " +
               std::to_string(board.earlier[i].value);
  if (board.earlier.empty()) earlier += " no entries";
  MakeLabel("Earlier_" + board.id, column, {16, row + 30, 424, 22}, earlier, 16, FontFace::Plain,
            TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.7f);
}

void ShowLeaderboardScreen(const std::string& player, const std::vector<BoardView>& boards) {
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

  std::array<Handle<GameObject>, 3> columns;
  for (std::size_t level = 0; level < 3; ++level) {
    GameObject& column =
        MakeRect(std::string("Level") + LEVEL_NAMES[level], sheet, 20, 200, 440, 660);
    columns[level] = column.GetHandle();
    float y = 0;
    for (const BoardView& board : boards) {
      if (board.level != static_cast<int>(level)) continue;
      WriteBoard(column, board, y);
      y += BOARD_STEP;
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
