/*
 * Puts process-wide state into a known condition, builds the play screen's object tree in code and
 * plays it by tapping tiles. Tests call Session, then BuildPlayScreen, then run a frame: the
 * manager's Start runs on that frame and needs the session's games and match in place. The
 * session, the game lists, the remote configuration and the log target are global, so the
 * constructor sets up what a test relies on and the destructor clears it again. The tapping and
 * reading helpers work through the plain pointers in PlayScreen, which owns none of the objects.
 */
#include "tests/core/play_fixture.h"

#include "core/arrows_script.h"
#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/arrangement_solver.h"
#include "core/rules/common.h"
#include "core/score.h"
#include "core/scroll_view_smoothed.h"
#include "core/solution_list_script.h"
#include "core/timer.h"
#include "engine/ui/animator.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/scores_manager.h"

namespace play::test {

using engine::GameObject;
using engine::Handle;

namespace {

template <class T>
Handle<T> HandleOf(T& target) {
  return Handle<T>(&target);
}

engine::ui::Text& AddText(GameObject& object) {
  return object.AddComponent<engine::ui::Text>();
}

}  // namespace

PlayTest::PlayTest() {
  engine::Log::ToNothing();
  RemoteConfigService::SetInstance(config);
  // A test shortens a round by overwriting an entry before it builds the screen. A key missing
  // from the map gives the caller's own default.
  config->ints = {{"Level0_duration", 60}, {"Level1_duration", 60}, {"Level2_duration", 60}};
  GameManager::Renew();
  // Renew carries level and type over from the former session, so both are set by hand; otherwise
  // the choice of an earlier test would leak in.
  GameManager::Instance().level = 0;
  GameManager::Instance().GameType = TYPE_OF_GAME::TRAIN;
  Common::skipRipple = false;
  for (const char* scene : {"Main", "Select", "Game", "Multiplayer", "Help"}) {
    // The loader builds nothing: a scene change only has to reach sceneLoaded, where its name is
    // recorded.
    runtime.Scenes().RegisterScene(scene, [](engine::Scene) {});
  }
  loaded_ = runtime.Scenes().sceneLoaded.Subscribe(
      [this](engine::Scene scene, engine::LoadSceneMode) { loads.push_back(scene.Name()); });
}

PlayTest::~PlayTest() {
  engine::Log::ToConsole();
  RemoteConfigService::SetInstance(nullptr);
  // Each of the three level lists becomes an empty list, not a null one, so games given to Session
  // do not reach the next test.
  for (int level = 0; level < 3; ++level) Common::GamesOfLevel(level) = MakeGameList({});
  GameManager::Renew();
}

void PlayTest::Session(int level, TYPE_OF_GAME type, const std::vector<TokenList>& games) {
  Common::GamesOfLevel(level) = MakeGameList(games);
  GameManager& session = GameManager::Instance();
  // LoadGames leaves the session's level as it was, so the level is stored here as well as passed
  // below.
  session.level = level;
  session.GameType = type;
  session.LoadGames(level, false);
  MultiplayerManager& manager = MultiplayerManager::Instance();
  if (type == TYPE_OF_GAME::TRAIN) {
    manager.CreateFooMatch();
  } else {
    manager.CreateMatch();
  }
}

PlayScreen PlayTest::BuildPlayScreen() {
  PlayScreen screen;
  GameObject& root = Rect("Game", {0, 0}, {540, 960});
  screen.manager = &root.AddComponent<GameUIManager>();
  GameUIManager& manager = *screen.manager;

  for (int i = 0; i < 10; ++i) {
    // Two rows of five, 100 apart. Tile 7 has column 2 and row 1, so it stands at x = -200 + 200 =
    // 0 and y = -300 - 100 = -400.
    GameObject& tile = Box("PostIt" + std::to_string(i),
                           {-200.0f + 100 * (i % 5), -300.0f - 100 * (i / 5)}, {80, 80}, &root);
    auto& postIt = tile.AddComponent<PostIt>();
    postIt.image = HandleOf(*tile.GetComponent<engine::ui::Image>());
    postIt.text = HandleOf(AddText(Rect("Label", {0, 0}, {80, 80}, &tile)));
    GameObject& mark = Rect("Mark", {0, 0}, {80, 80}, &tile);
    mark.SetActive(false);
    postIt.mark = mark.GetHandle();
    GameObject& hint = Rect("Hint", {0, 0}, {80, 80}, &tile);
    hint.SetActive(false);
    postIt.hint = hint.GetHandle();
    // The manager and PlayScreen share one index per tile; Enabled reports these indices.
    manager.PostIts[static_cast<std::size_t>(i)] = HandleOf(postIt);
    screen.tiles[static_cast<std::size_t>(i)] = &postIt;
  }

  GameObject& timerObject = Rect("Timer", {0, 400}, {200, 60}, &root);
  screen.timer = &timerObject.AddComponent<Timer>();
  screen.timer->timerText = HandleOf(AddText(Rect("Text", {0, 0}, {200, 60}, &timerObject)));
  manager.Timer = HandleOf(*screen.timer);

  screen.solution = &AddText(Rect("Solution", {0, 100}, {400, 60}, &root));
  manager.Solution = HandleOf(*screen.solution);
  GameObject& effect = Rect("SolutionEffect", {0, 200}, {400, 60}, &root);
  screen.effect = &AddText(effect);
  effect.AddComponent<engine::ui::Animator>();
  manager.SolutionEffect = HandleOf(*screen.effect);

  GameObject& view = Rect("ScrollView", {200, 0}, {100, 300}, &root);
  auto& scrollRect = view.AddComponent<engine::ui::ScrollRect>();
  screen.scroll = &view.AddComponent<ScrollViewSmoothed>();
  GameObject& content = Rect("SolutionList", {0, 0}, {100, 29 * 30}, &view);
  scrollRect.content = HandleOf(*content.GetComponent<engine::ui::RectTransform>());
  screen.list = &content.AddComponent<SolutionListScript>();
  for (int i = 0; i < Common::NUMBER_OF_SOLUTION_START; ++i) {
    // Each entry stands 30 below the one before: entry 0 at 420, entry 28 at -420. Twenty-nine
    // such rows take up the content's height of 29 * 30 = 870.
    GameObject& entry =
        Rect("Entry" + std::to_string(i), {0, 420.0f - 30 * i}, {100, 30}, &content);
    AddText(entry).SetText("-");
    GameObject& cover = Rect("Cover", {0, 0}, {100, 30}, &entry);
    entry.AddComponent<ArrowsScript>().hidder = cover.GetHandle();
    AddText(Rect("Mark", {0, 0}, {20, 30}, &entry));
    screen.list->Solutions.push_back(entry.GetHandle());
  }
  manager.SolutionList = HandleOf(*screen.list);

  GameObject& panel = Rect("Scores", {0, 300}, {300, 60}, &root);
  screen.scores = &panel.AddComponent<ScoresManager>();
  // Each pair holds the address of a handle, so writing through slot fills the ScoresManager field
  // even though the loop variables are copies.
  for (auto [name, slot] : {std::pair{"ScorePlayerGame", &screen.scores->ScorePlayerGame},
                            std::pair{"ScoreOpponentGame", &screen.scores->ScoreOpponentGame}}) {
    GameObject& display = Rect(name, {0, 0}, {150, 60}, &panel);
    auto& score = display.AddComponent<Score>();
    score.scoreText = HandleOf(AddText(display));
    *slot = HandleOf(score);
  }

  screen.audio = &root.AddComponent<engine::AudioSource>();
  manager.audioSource = HandleOf(*screen.audio);
  return screen;
}

void PlayTest::Tap(const PlayScreen& screen, const std::string& text) {
  PostIt* tile = screen.manager->FindTile(text);
  // A failed ASSERT returns from Tap only; the calling test runs on with the failure recorded.
  ASSERT_NE(tile, nullptr) << "no free tile shows " << text;
  tile->SetIsTaken();
}

void PlayTest::Solve(const PlayScreen& screen) {
  // The whole order is found before the first tap, because tapping takes tiles away. Where two
  // tiles read alike, Tap picks the first one still free.
  auto order = ArrangementSolver::Solve(screen.manager->TilesOnScreen());
  ASSERT_TRUE(order.has_value());
  for (int token : *order) Tap(screen, Common::ConvertItem(token));
}

std::vector<std::string> PlayTest::Shown(const PlayScreen& screen) {
  std::vector<std::string> shown;
  for (PostIt* tile : screen.tiles) {
    // Only isEnabled is asked, so a tile that is taken but still enabled is listed too.
    if (tile->isEnabled()) shown.push_back(tile->valueString());
  }
  return shown;
}

std::vector<int> PlayTest::Enabled(const PlayScreen& screen) {
  std::vector<int> enabled;
  for (int i = 0; i < 10; ++i) {
    if (screen.tiles[static_cast<std::size_t>(i)]->isEnabled()) enabled.push_back(i);
  }
  return enabled;
}

}  // namespace play::test
