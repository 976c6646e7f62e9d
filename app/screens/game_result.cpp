/*
 * Builds what the play screen shows when a round ends, and the question asked before leaving one.
 * Everything is made up front with the page; handles to the parts go to the controller and to
 * small components that work on them later. BuildResult makes the common card first, then adapts
 * it to the kind of card in RoundRules: a second button, match lines or daily lines. One animator
 * slides the card in, and the end of that slide starts the stars. The score panel has to be in the
 * page before BuildResult runs, because it is looked up there.
 */
#include <array>
#include <cmath>
#include <string>

#include "app/screens/fit_text.h"
#include "app/screens/game_parts.h"
#include "core/achievement_toast.h"
#include "core/back_rotator.h"
#include "core/back_to_main_script.h"
#include "core/daily_card.h"
#include "core/game_ui_manager.h"
#include "core/round_summary.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/round_rules.h"
#include "core/stars_script.h"
#include "core/timeout_text.h"
#include "engine/core/scene_manager.h"
#include "engine/random.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "multiplayer/match_end_notice.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/quick_game_starter.h"
#include "multiplayer/scores_manager.h"
#include "services/gpg_manager.h"
#include "services/ranked_round.h"
#include "transitions/motion_settings.h"

namespace screens::game {

namespace {

using namespace notebook;

// The card's resting place on the page: left, top, width, height. Parts of the card are placed
// from its own top left corner, not from the page's.
constexpr Rect CARD{60, 150, 420, 520};
constexpr Color GOLD = Color::Hex(0xF4A261);

// Where the card's centre sits (anchored position) when it is at `top` page units.
constexpr engine::Vec2 CardAt(float top) {
  // Page units grow downwards but anchored positions grow upwards, hence the minus. At rest, top
  // 150 gives (60 + 210, -(150 + 260)) = (270, -410).
  return {CARD.x + CARD.width / 2, -(top + CARD.height / 2)};
}

GameObject& Picture(GameObject& parent, std::string name, std::string_view text,
                    std::string_view key, Color color) {
  // Pictures made here share one band of the card, 120 below its top, so two active at once would
  // overlap. That is why a picture is returned inactive.
  GameObject& picture = MakeRect(std::move(name), parent, 0, 120, CARD.width, 90);
  // A margin of paper either side: a long word ("Tempo scaduto!") shrinks inside it.
  ui::Text& words = MakeText("Words", picture, {36, 0, CARD.width - 72, 90}, text, 64, key);
  words.color = color;
  words.gameObject().AddComponent<FitText>();
  picture.SetActive(false);
  return picture;
}

// Sun-ray stripes behind the picture, turned slowly while the result shows, kept on the card.
GameObject& BuildRays(GameObject& card) {
  // The square of rays is 600 wide on a card of 420, and starts 90 left of the card and 135 above
  // it. The mask cuts off what sticks out, also while the square turns.
  GameObject& clip = MakeRect("RayClip", card, 0, 0, CARD.width, CARD.height);
  clip.AddComponent<ui::RectMask2D>();
  GameObject& rays = MakeRect("Rays", clip, CARD.width / 2 - 300, 165 - 300, 600, 600);
  for (int i = 0; i < 12; ++i) {
    GameObject& stripe = MakeRect("Ray" + std::to_string(i), rays, 290, 0, 20, 600);
    // A stripe is as long as the square and passes through its centre, so it makes two opposite
    // rays. Twelve stripes, 15 degrees apart from 0 to 165, therefore fill the whole circle with
    // 24 rays.
    stripe.GetComponent<ui::RectTransform>()->layout.rotation = static_cast<float>(i) * 15;
    auto& face = stripe.AddComponent<ui::Image>();
    face.color = YELLOW.WithAlpha(0.35f);
    face.raycastTarget = false;
  }
  ui::AnimationClip turn;
  // One full turn in 24 seconds. It ends at the angle it began with, so the repeat shows no jump.
  turn.Add("", ui::AnimatedProperty::Rotation, {{0, 0}, {24, -360}});
  auto& animator = rays.AddComponent<ui::Animator>();
  animator.AddState("BackRotate", turn, true);
  return rays;
}

// Five stars that burst out from behind the picture and fade.
GameObject& BuildStars(GameObject& card) {
  // An empty rectangle at the centre of the burst, the same point the rays turn around. The stars
  // are 48 wide and placed at -24, so their centres start exactly there.
  GameObject& stars = MakeRect("BackStars", card, CARD.width / 2, 165, 0, 0);
  ui::AnimationClip burst;
  for (int i = 0; i < 5; ++i) {
    std::string name = "Star" + std::to_string(i);
    GameObject& star = MakeRect(name, stars, -24, -24, 48, 48);
    auto& face = star.AddComponent<ui::Image>();
    face.shape = ui::ImageShape::Star;
    // Transparent until the burst runs; the clip's colour keys make the star visible.
    face.color = GOLD.WithAlpha(0);
    face.raycastTarget = false;
    // 1.2566 radians is a fifth of a circle, so the five stars are evenly spread, and 0.5 tilts
    // the whole ring. The radii of 170 and 120 make it wider than tall: star 0 flies to about
    // (149, 58).
    float angle = 0.5f + static_cast<float>(i) * 1.2566f;
    engine::Vec2 out{170 * std::cos(angle), 120 * std::sin(angle)};
    // The star shoots out in 0.6 seconds, then drifts 15% further until 1.2. Its colour holds
    // until 0.7 and is gone at 1.3, just after the movement stops, so no star is seen standing
    // still.
    burst.AddOffset(name, {{0, {0, 0}}, {0.6f, out}, {1.2f, out * 1.15f}});
    burst.AddScale(name, {{0, 0.3f}, {0.5f, 1.3f}, {1.2f, 0.9f}});
    burst.AddColor(name, {{0, GOLD}, {0.7f, GOLD}, {1.3f, GOLD.WithAlpha(0)}});
  }
  auto& animator = stars.AddComponent<ui::Animator>();
  animator.AddState("TimeoutStars", burst);
  return stars;
}

// Paper confetti that falls over the card after a win.
GameObject& BuildConfetti(GameObject& card) {
  GameObject& confetti = MakeRect("Confetti", card, 0, 0, CARD.width, CARD.height);
  // A fixed seed makes the confetti the same for every card. Each bit takes three draws in the
  // order x, height, delay; adding or moving a draw changes the whole pattern.
  engine::Random draws(7);
  const std::array<Color, 4> colors{YELLOW, BLUE, PINK, MINT};
  ui::AnimationClip fall;
  for (int i = 0; i < 28; ++i) {
    std::string name = "Bit" + std::to_string(i);
    float x = static_cast<float>(draws.Value()) * CARD.width;
    GameObject& bit = MakeRect(name, confetti, x, 0, 10, 16);
    auto& face = bit.AddComponent<ui::Image>();
    face.color = colors[static_cast<std::size_t>(i) % colors.size()];
    face.raycastTarget = false;
    // Zero or negative, which means above the card's top edge. A draw of 0.5 gives -60: the bit
    // starts 60 above the edge and, 560 further down, ends 500 below it.
    float start = -static_cast<float>(draws.Value()) * 120;
    float delay = static_cast<float>(draws.Value()) * 1.5f;
    // Offsets in the clip place the centre of the bit, which is 10 wide, while x is its left edge.
    float cx = x + 5;
    // The first two keys are equal, so the bit waits for its own delay before it falls. The fall
    // itself takes 2.4 seconds for every bit and drifts 30 to the right.
    fall.AddOffset(name, {{0, {cx, -start}},
                          {delay, {cx, -start}},
                          {delay + 2.4f, {cx + 30, -(start + CARD.height + 40)}}});
    // The turning starts at once and does not wait for the delay. One and a half turns leave a
    // plain rectangle looking as it began.
    fall.Add(name, ui::AnimatedProperty::Rotation, {{0, 0}, {delay + 2.4f, 540}});
  }
  // With reduce motion the bits lie still where they start.
  if (!MotionSettings::Reduced()) {
    // The uneven starting heights exist only in the clip. Without this animator the bits keep the
    // y of 0 they were made with, in a row along the card's top.
    auto& animator = confetti.AddComponent<ui::Animator>();
    animator.AddState("Fall", fall, true);
    animator.defaultState = "Fall";
  }
  confetti.SetActive(false);
  return confetti;
}

// The three pictures, the crown and the cloud start inactive, and TimeoutText gets a handle to
// each. This has to run before the match lines are built, because BuildResult passes
// controller.TimeoutText on to the score panel there.
void BuildPictures(GameObject& card, GameUIManager& controller) {
  GameObject& holder = MakeRect("TimeoutText", card, 0, 0, CARD.width, CARD.height);
  auto& result = holder.AddComponent<TimeoutText>();
  // An untimed round ends when its games do: no clock ran out.
  const bool timed = RoundRules::Current().timed;
  result.timeOutObject = Picture(holder, "TimeOutPicture", timed ? "Time's up!" : "All done!",
                                 timed ? "game_timeout" : "game_all_done", INK)
                             .GetHandle();
  result.wonObject = Picture(holder, "WonPicture", "You won!", "game_won", GREEN).GetHandle();
  result.lostObject = Picture(holder, "LostPicture", "You lost", "game_lost", RED).GetHandle();
  GameObject& win = MakeRect("WinStuff", holder, CARD.width / 2 - 40, 26, 80, 80);
  MakeLabel("Crown", win, {0, 0, 80, 80}, "♛", 70, engine::FontFace::Plain,
            engine::TextAlign::MiddleCenter)
      .color = GOLD;
  win.SetActive(false);
  GameObject& lose = MakeRect("LostStuff", holder, CARD.width / 2 - 40, 26, 80, 80);
  MakeLabel("Cloud", lose, {0, 0, 80, 80}, "☁", 70, engine::FontFace::Plain,
            engine::TextAlign::MiddleCenter)
      .color = INK.WithAlpha(0.5f);
  lose.SetActive(false);
  result.winStuff = win.GetHandle();
  result.lostStuff = lose.GetHandle();
  result.confetti = BuildConfetti(card).GetHandle();
  controller.TimeoutText = HandleOf(result);
}

// In a match: the opponent's name and last known score under the player's, and in a friend's
// match a rematch in the same room beside the way out.
void BuildMatchLines(GameObject& card, ScoresManager& panel, GameObject& exit) {
  // The name is aligned right and ends at 270, the score is aligned left and starts at 280, so the
  // pair stays together whatever the length of the name. The row begins at 364, just below the
  // player's score, which ends at 362.
  ui::Text& name = MakeText("ScoreOpponentNameTimeout", card, {20, 364, 250, 32}, "", 24, {},
                            engine::FontFace::Plain, engine::TextAlign::MiddleRight);
  name.color = INK.WithAlpha(0.6f);
  panel.ScoreOpponentNameTimeout = HandleOf(name);
  ui::Text& theirs = MakeText("OpponentFinalScore", card, {280, 364, 120, 32}, "0", 28, {},
                              engine::FontFace::Display, engine::TextAlign::MiddleLeft);
  panel.opponentScoreText = HandleOf(theirs);
  ui::Text& notice = MakeText("MatchEndNotice", card, {10, 488, CARD.width - 20, 28}, "", 20, {},
                              engine::FontFace::Plain);
  notice.color = RED;
  // It watches with the exit button in hand; the rematch button is added below only if there is
  // one, so its handle stays unset in other matches.
  auto& watch = card.AddComponent<MatchEndNotice>();
  watch.line = HandleOf(notice);
  watch.exit = HandleOf(*exit.GetComponent<ui::Button>());
  if (RoundRules::Current().resultCard != RoundRules::ResultCard::OpponentAndRematch) return;
  // Positions are given for the centre: left 20 plus half of the width 220, top 410 plus half of
  // the height 80. The exit then ends at 240 and leaves 12 free before the rematch button at 252.
  exit.GetComponent<ui::RectTransform>()->SetAnchoredPosition({20 + 110, -(410 + 40)});
  GameObject& again = MakeNoteButton("Rematch", card, {252, 410, 150, 80}, MINT, 1.5f, "Rematch",
                                     32, "game_rematch");
  watch.rematch = again.GetHandle();
  OnClick(again, [] {
    MultiplayerManager::Instance().AskRematch();
    // A static flag, so it outlives the scene being left. It is set before LoadScene so that it
    // already holds when the next scene starts.
    QuickGameStarter::rematchPending = true;
    GameManager::Renew();
    engine::SceneManager::Current().LoadScene(Common::SCENE_MULTIPLAYER);
  });
}

// The day's round: its number and level over the picture's place, the marks of the games, what
// it was worth, the day's best, and Share and Statistics beside the way out.
void BuildDailyLines(GameObject& card, GameObject& exit) {
  GameObject& lines = MakeRect("DailyCard", card, 0, 0, CARD.width, CARD.height);
  auto& daily = lines.AddComponent<DailyCard>();
  ui::Text& title = MakeText("DailyTitle", lines, {10, 24, CARD.width - 20, 50}, "", 38);
  daily.title = HandleOf(title);
  ui::Text& standing = MakeText("DailyStanding", lines, {10, 74, CARD.width - 20, 34}, "", 26, {},
                                engine::FontFace::Plain);
  standing.color = RED;
  daily.standing = HandleOf(standing);
  // Two rows of fifteen marks, each a coloured square with its symbol (never colour alone).
  constexpr float SIDE = 24, STEP = 26;
  // Fifteen steps of 26 take 390 of the card's 420, which leaves a margin of 15. Mark 16 is column
  // 1 of row 1, at x = 15 + 26 = 41 and y = 122 + 26 = 148.
  constexpr auto ROW = static_cast<float>(DailyCard::MARKS_PER_ROW);
  for (std::size_t i = 0; i < DailyCard::MARKS; ++i) {
    float x =
        (CARD.width - ROW * STEP) / 2 + static_cast<float>(i % DailyCard::MARKS_PER_ROW) * STEP;
    float y = 122 + static_cast<float>(i / DailyCard::MARKS_PER_ROW) * STEP;
    GameObject& mark = MakeRect("DailyMark" + std::to_string(i), lines, x, y, SIDE, SIDE);
    auto& face = mark.AddComponent<ui::Image>();
    face.shape = ui::ImageShape::RoundedRect;
    face.cornerRadius = 0.2f;
    face.raycastTarget = false;
    daily.marks[i] = HandleOf(face);
    ui::Text& symbol = MakeLabel("Symbol", mark, {0, 0, SIDE, SIDE}, "", 17,
                                 engine::FontFace::Plain, engine::TextAlign::MiddleCenter);
    symbol.color = WHITE;
    daily.symbols[i] = HandleOf(symbol);
    // The symbol is a child of its square, so this hides both until the mark is activated.
    mark.SetActive(false);
  }
  ui::Text& board = MakeText("DailyBoard", lines, {10, 176, CARD.width - 20, 34}, "", 18, {},
                             engine::FontFace::Plain);
  board.color = INK.WithAlpha(0.75f);
  daily.board = HandleOf(board);
  ui::Text& copied =
      MakeText("DailyCopied", lines, {10, 362, CARD.width - 20, 30}, "Copied to the clipboard", 20,
               "daily_copied", engine::FontFace::Plain);
  copied.color = GREEN;
  daily.copied = HandleOf(copied);

  // The exit shrinks from 220 by 80 to 120 by 72 to make a row of three: Share at 20, Statistics
  // at 155 and the exit at 290, with gaps of 15.
  exit.GetComponent<ui::RectTransform>()->SetAnchoredPosition({290 + 60, -(410 + 36)});
  exit.GetComponent<ui::RectTransform>()->SetSizeDelta({120, 72});
  // The label stays centred on the narrower note.
  for (ui::Text* label : exit.GetComponentsInChildren<ui::Text>(true)) {
    label->fontSize = 26;
    if (auto* rect = label->gameObject().GetComponent<ui::RectTransform>()) {
      rect->SetAnchoredPosition({60, -36});
      rect->SetSizeDelta({120, 72});
    }
  }
  // GameKeys looks up this button and DailyStatistics by name, so a renamed button no longer
  // answers to its key.
  GameObject& share = MakeNoteButton("DailyShare", card, {20, 410, 120, 72}, BLUE, -1.5f, "Share",
                                     28, "daily_share");
  OnClick(share, HandleOf(daily), &DailyCard::Share);
  GameObject& stats = MakeNoteButton("DailyStatistics", card, {155, 410, 120, 72}, MINT, 1,
                                     "Statistics", 24, "daily_statistics");
  OnClick(stats, HandleOf(daily), &DailyCard::OpenStatistics);
}

}  // namespace

void BuildResult(GameObject& page, GameUIManager& controller) {
  // This holder carries the animator, and the slide addresses the veil and the card by their names
  // below it. The names BackTimeout and ResultCard must stay the same in both places.
  GameObject& back = MakeRect("TimeoutAnimationBack", page, 0, 0, PAGE_SIZE.x, PAGE_SIZE.y);
  GameObject& veil = MakeVeil("BackTimeout", back);
  controller.BackTimeout = veil.GetHandle();
  // While the card shows, an achievement's note (one is often earned as the round ends) sits
  // under it, over the veiled tiles.
  auto& spot =
      GameObject::Create("AchievementSpot", veil.GetHandle()).AddComponent<AchievementToastSpot>();
  // At 150 + 520 + 92 = 762 the note is clear of the card; it hides 50 below the page's bottom
  // edge.
  spot.shownCentre = {PAGE_SIZE.x / 2, CARD.y + CARD.height + 92};
  spot.hiddenCentre = {PAGE_SIZE.x / 2, PAGE_SIZE.y + 50};

  GameObject& card = MakeRect("ResultCard", back, CARD.x, CARD.y, CARD.width, CARD.height);
  // Parked above the page with its bottom edge at -580 + 520 = -60. The slide's first key uses the
  // same position, so the card does not jump when it starts.
  card.GetComponent<ui::RectTransform>()->SetAnchoredPosition(CardAt(-CARD.height - 60));
  MakeCard(card, PAPER, 0.05f, 5, 0.25f);

  // Rays and stars are made before the pictures and the texts, which belongs to their place behind
  // them.
  GameObject& rays = BuildRays(card);
  card.AddComponent<BackRotator>().Back = HandleOf(*rays.GetComponent<ui::Animator>());
  GameObject& burst = BuildStars(card);
  auto& starsScript = card.AddComponent<StarsScript>();
  starsScript.BackStars = HandleOf(*burst.GetComponent<ui::Animator>());
  controller.BackStars = HandleOf(starsScript);
  BuildPictures(card, controller);

  MakeText("ScoreCaption", card, {0, 250, CARD.width, 30}, "Your score", 24, "game_your_score",
           engine::FontFace::Plain)
      .color = INK.WithAlpha(0.6f);
  ui::Text& score = MakeText("FinalScore", card, {0, 282, CARD.width, 80}, "0", 64);
  ui::Text& lines = MakeText("RoundLines", card, {10, 212, CARD.width - 20, 34}, "", 21, {},
                             engine::FontFace::Plain);
  lines.color = INK.WithAlpha(0.75f);
  lines.gameObject().AddComponent<FitText>();
  GameObject& best = MakeRect("NewBest", card, CARD.width - 170, 22, 150, 48);
  MakeCard(best, GOLD, 0.3f, 2, 0.15f);
  MakeText("Words", best, {0, 0, 150, 48}, "New best!", 26, "game_new_best");
  best.GetComponent<ui::RectTransform>()->layout.rotation = -6;
  best.SetActive(false);
  auto& summary = card.AddComponent<RoundSummary>();
  summary.game = HandleOf(controller);
  summary.lines = HandleOf(lines);
  summary.newBest = best.GetHandle();
  // The score text is handed to the panel if the page has one, even an inactive one. Without a
  // panel this function leaves the text at "0".
  if (auto* panel = page.GetComponentInChildren<ScoresManager>(true)) {
    panel->playerScoreText = HandleOf(score);
  }
  // Centred on the card by default: 100 + 220 + 100 = 420. Cards with more buttons move it later.
  // GameKeys presses it by this name when the back key is used after the round.
  GameObject& exit = MakeNoteButton("ShowInterstitial", card, {100, 400, 220, 80}, YELLOW, -1.5f,
                                    "Continue", 34, "game_continue");
  // One request only: the way out leads to one scene load, however often it is pressed.
  Handle<GameUIManager> screen = HandleOf(controller);
  // The click handler keeps handles, not references, and checks them at each press, since a part
  // may be gone by then. The button is switched off before the controller is called, so the
  // request is already closed to further presses while it runs.
  Handle<ui::Button> exitButton = HandleOf(*exit.GetComponent<ui::Button>());
  OnClick(exit, [screen, exitButton] {
    if (ui::Button* button = exitButton.Get()) button->SetInteractable(false);
    if (GameUIManager* s = screen.Get()) s->ShowInterstitial();
  });

  // The exit moves left to span 20 to 240 and keeps its top at 400, making room for Play again at
  // 254.
  if (RoundRules::Current().resultCard == RoundRules::ResultCard::Picture) {
    exit.GetComponent<ui::RectTransform>()->SetAnchoredPosition({20 + 110, -(400 + 40)});
    GameObject& again = MakeNoteButton("PlayAgain", card, {254, 404, 150, 76}, MINT, 1.5f,
                                       "Play again", 26, "game_play_again");
    OnClick(again, screen, &GameUIManager::PlayAgain);
  }
  // Against a shared games service a training round says whether it counts on the boards: it
  // does when the service dealt it, and not when it could not be reached.
  // The day's card says it in its own standing line.
  if (RoundRules::Current().meeting == RoundRules::Meeting::Alone &&
      RoundRules::Current().resultCard != RoundRules::ResultCard::Daily &&
      GPGManager::Instance().UsesSharedService()) {
    // The wording is chosen while the screen is being built, and nothing here changes it later. On
    // the daily card this strip belongs to the "Copied" line, which starts at 362.
    MakeText("RankedLine", card, {0, 360, CARD.width, 32},
             RankedRound::Active() ? "Ranked on the shared boards" : "Not ranked", 22, {},
             engine::FontFace::Plain)
        .color = INK.WithAlpha(0.6f);
  }

  auto* panel = page.GetComponentInChildren<ScoresManager>(true);
  RoundRules::ResultCard kind = RoundRules::Current().resultCard;
  bool opponent = kind == RoundRules::ResultCard::Opponent ||
                  kind == RoundRules::ResultCard::OpponentAndRematch;
  if (panel != nullptr && opponent) {
    // The panel and the controller share one TimeoutText, so the match result and the end of the
    // round act on the same pictures. A page without a panel gets no match lines, even if the
    // rules ask for an opponent.
    panel->WinnerText = controller.TimeoutText;
    BuildMatchLines(card, *panel, exit);
  }
  if (kind == RoundRules::ResultCard::Daily) BuildDailyLines(card, exit);

  ui::AnimationClip slide;
  // The veil becomes active at once and darkens to 0.35 in 0.4 seconds, while the card is still on
  // its way.
  slide.Add("BackTimeout", ui::AnimatedProperty::Active, {{0, 1}});
  slide.Add("BackTimeout", ui::AnimatedProperty::Alpha, {{0, 0}, {0.4f, 0.35f}});
  // The card's top goes from -580 past its resting place to 174, springs back to 142 and settles
  // at 150 after 0.72 seconds.
  slide.AddOffset("ResultCard", {{0, CardAt(-CARD.height - 60)},
                                 {0.45f, CardAt(CARD.y + 24)},
                                 {0.6f, CardAt(CARD.y - 8)},
                                 {0.72f, CardAt(CARD.y)}});
  auto& animator = back.AddComponent<ui::Animator>();
  animator.AddState("Timeout", slide);
  // The stars burst once the card has settled.
  Handle<GameUIManager> owner = HandleOf(controller);
  animator.stateEnded.Add([owner](const std::string& state) {
    GameUIManager* game = owner.Get();
    // The state name must match the one given to AddState above, or the stars never start.
    if (game != nullptr && state == "Timeout") game->StartStars();
  });
  controller.TimeoutAnimationBack = HandleOf(animator);
}

void BuildExitDialog(GameObject& page, GameUIManager& controller) {
  GameObject& dialog = MakeVeil("DialogBoxExit", page, 0.4f);
  GameObject& card = MakeRect("Card", dialog, 70, 330, 400, 260);
  MakeCard(card, PAPER, 0.06f, 4, 0.25f);
  MakeText("Question", card, {20, 30, 360, 60}, "Leave this round?", 36, "game_leave_question");
  MakeText("Detail", card, {20, 88, 360, 40}, "Its score will not count.", 22, "game_leave_detail",
           engine::FontFace::Plain)
      .color = INK.WithAlpha(0.65f);

  // It sits on the controller's own object because GameKeys looks for it there; without it the
  // back key does nothing during a round.
  auto& back = controller.gameObject().AddComponent<BackToMainScript>();
  back.showDialog = true;
  back.DialogBox = dialog.GetHandle();
  GameObject& leave =
      MakeNoteButton("BackToSelect", card, {30, 156, 160, 72}, PINK, -1, "Leave", 30, "game_leave");
  Handle<BackToMainScript> script = HandleOf(back);
  // A lambda is needed to pass the argument; Stay takes none and is bound to its method directly.
  OnClick(leave, [script] {
    if (BackToMainScript* s = script.Get()) s->BackToSelect(false);
  });
  GameObject& stay =
      MakeNoteButton("HideDialog", card, {210, 156, 160, 72}, MINT, 1, "Stay", 30, "game_stay");
  OnClick(stay, script, &BackToMainScript::HideDialog);
  // An achievement's note under the question, over the veiled tiles.
  auto& spot = GameObject::Create("AchievementSpot", dialog.GetHandle())
                   .AddComponent<AchievementToastSpot>();
  spot.shownCentre = {PAGE_SIZE.x / 2, 680};
  spot.hiddenCentre = {PAGE_SIZE.x / 2, PAGE_SIZE.y + 50};
  // The same dialog that the script holds as DialogBox. GameKeys reads this handle to see whether
  // the question is open, so both must point to one object.
  controller.DialogBoxExit = dialog.GetHandle();
}

}  // namespace screens::game
