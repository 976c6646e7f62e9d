/*
 * Builds the matchmaking screen for both a random opponent and a friend's room, and settles which
 * session server matches use. The server is kept in one shared runner template, which is copied
 * into the connector when that is made and again whenever the server changes. On arrival the
 * server is chosen first, then the connector is ensured, then the page is built. The page's
 * panels, buttons and texts are handed to QuickGameStarter by handle, and clicks go back to its
 * methods.
 */
#include <cstdint>
#include <string>
#include <utility>

#include "app/screens/fit_text.h"
#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "app/server_address.h"
#include "content/remote_config_service.h"
#include "core/back_to_main_script.h"
#include "core/level_text_script.h"
#include "core/rules/round_rules.h"
#include "core/text_waiter_timer.h"
#include "engine/core/time.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/lumo_game_data_sync.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/nexa_connector.h"
#include "multiplayer/nexa_rpc_manager.h"
#include "multiplayer/quick_game_starter.h"
#include "shell/back_key.h"

namespace screens {

namespace {

using namespace notebook;

// Made on the first call and then shared: callers get a reference to the same object, so a host or
// port written through it is seen by later copies.
net::RunnerTemplate& MatchRunner() {
  static net::RunnerTemplate runner = [] {
    net::RunnerTemplate made;
    made.objects.push_back(NexaRPCManager::Template());
    // The replicated games list rides on a template of its own that nothing spawns: on the
    // match object it would put the level's whole list back in place of the match's 30 games.
    made.objects.push_back(
        {std::string(LumoGameDataSync::OWNER), {}, {LumoGameDataSync::Declaration()}});
    return made;
  }();
  return runner;
}

// Turns the waiting ring while it shows.
class Spinner final : public engine::Behaviour {
 public:
  // At 180 degrees a second a full turn takes two seconds.
  float degreesPerSecond = 180;

 protected:
  void Update() override {
    if (auto* rect = gameObject().GetComponent<ui::RectTransform>()) {
      // Unscaled time keeps the ring turning at the same speed even if game time is slowed or
      // stopped.
      rect->layout.rotation -= degreesPerSecond * engine::Time::Current().unscaledDeltaTime;
    }
  }
};

// The back key leaves for "Select", whose arrival resets the session: the seat is given up.
class BackToSelectKey final : public engine::Behaviour {
 public:
  // Must be set after the component is added; while it is empty the back key does nothing here.
  Handle<BackToMainScript> back;

 protected:
  void Update() override {
    // Asked on each update, so that a layer such as an open dialog can have the back key before
    // the screen does.
    if (!BackKeyLayer::ScreenMayTake()) return;
    if (BackToMainScript* script = back.Get()) script->BackToSelect(false);
  }
};

// The level this screen plays, under the title: a friend's code only meets at the same level.
LevelTextScript& BuildLevelName(GameObject& page) {
  // The three labels lie on the same rectangle and the script gets a handle to each, so it can
  // show the one for the current level. Names, keys and slots are parallel arrays and must keep
  // the same order.
  GameObject& holder = MakeRect("LevelText", page, 140, 176, 260, 44);
  auto& script = holder.AddComponent<LevelTextScript>();
  const char* names[] = {"Baby", "Student", "Genius"};
  const char* keys[] = {"level_baby", "level_student", "level_genius"};
  Handle<GameObject>* slots[] = {&script.baby, &script.student, &script.genius};
  for (int i = 0; i < 3; ++i) {
    ui::Text& label = MakeText(names[i], holder, {0, 0, 260, 44}, names[i], 30, keys[i],
                               engine::FontFace::Display, engine::TextAlign::MiddleCenter);
    label.color = RED;
    *slots[i] = label.gameObject().GetHandle();
  }
  return script;
}

// The remote configuration's key of the session server a community's players meet at.
constexpr std::string_view SESSION_SERVER_KEY = "sessionServer";

// Tells whether the server was set explicitly. It starts false, SetMatchServer makes it true, and
// nothing here clears it, so an explicit server outlasts later configuration reads.
bool& MatchServerFixed() {
  static bool fixed = false;
  return fixed;
}

// Updates the template first and then, if a connector already exists, gives it a fresh copy.
// Without the second step a living connector would keep the server it was created with. With no
// connector yet, the template alone is enough, as EnsureConnector copies it later.
void UseMatchServer(std::string host, std::uint16_t port) {
  MatchRunner().serverHost = std::move(host);
  MatchRunner().serverPort = port;
  if (NexaConnector* connector = NexaConnector::Instance()) {
    connector->sessionRunnerTemplate = MatchRunner();
  }
}

// The configuration may change between two matchmakings (a fetch that came later): each screen
// reads it again.
void UseConfiguredMatchServer() {
  // An explicitly set server wins over the configuration, which is then not even read.
  if (MatchServerFixed()) return;
  const std::string text = RemoteConfigService::Instance().GetJson(SESSION_SERVER_KEY, "");
  auto address = ParseServerAddress(text);
  // An empty value means nothing is configured and passes silently; only text that fails to parse
  // is logged. Both cases then take the local default below.
  if (!text.empty() && !address) {
    engine::Log::Warning("Matches: \"sessionServer\" is not HOST:PORT");
  }
  if (!address) address = std::pair<std::string, std::uint16_t>{"127.0.0.1", 7777};
  // The host is moved out of the pair, so address must not be used after this call.
  UseMatchServer(std::move(address->first), address->second);
}

// The connector and its relay live across scenes: the first matchmaking screen makes them.
void EnsureConnector() {
  // On later visits the existing connector is kept; UseMatchServer has already refreshed its
  // template by then.
  if (NexaConnector::Instance() != nullptr) return;
  GameObject& object = GameObject::Create("NexaConnector");
  auto& connector = object.AddComponent<NexaConnector>();
  connector.sessionRunnerTemplate = MatchRunner();
}

// The ring and the line of text under it form one object, so the starter can show or hide the
// whole waiting display through a single handle.
GameObject& BuildWaitTimer(GameObject& page) {
  GameObject& wait = MakeRect("WaitTimer", page, 0, 600, 540, 150);
  MakeSpinnerRing("Spinner", wait, 230, 0).AddComponent<Spinner>();
  ui::Text& sums = MakeText("Waiter", wait, {120, 90, 300, 50}, "", 30);
  sums.color = BLUE;
  sums.gameObject().AddComponent<TextWaiterTimer>();
  return wait;
}

// Entry by keyboard and by the Join button both end in OnTextSubmitted, so a code is handled the
// same way whichever is used.
void BuildCodeEntry(GameObject& panel, QuickGameStarter& starter) {
  GameObject& stuff = MakeRect("CodeStuff", panel, 0, 0, 540, 200);
  MakeText("CodeCaption", stuff, {60, 0, 420, 30}, "Got a code from a friend?", 22,
           "friend_code_caption", engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.6f);
  GameObject& entry =
      MakeTextField("CodeEntry", stuff, {60, 34, 280, 70}, 38, "room code", "friend_code_hint", 12);
  auto& field = *entry.GetComponent<ui::InputField>();
  auto& validator = entry.AddComponent<CodeValidatorAPI>();
  validator.nameInputField = HandleOf(field);
  Handle<CodeValidatorAPI> submit = HandleOf(validator);
  // The submitted string is ignored: the validator was given the input field itself and works from
  // that.
  field.onSubmit.Add([submit](const std::string&) {
    if (CodeValidatorAPI* v = submit.Get()) v->OnTextSubmitted();
  });
  GameObject& join =
      MakeNoteButton("JoinRoom", stuff, {356, 30, 124, 78}, MINT, 1.5f, "Join", 30, "friend_join");
  OnClick(join, submit, &CodeValidatorAPI::OnTextSubmitted);
  starter.CodeStuff = stuff.GetHandle();
}

// Lays out the friend's-room panel: code entry on top, Create and Share side by side at y 130, the
// notice under them and the room code at the bottom. Code entry, Create and the room code are
// passed to the starter as separate handles, so it can switch them independently. The panel ends
// at page y 590, just above the waiting display at 600.
void BuildFriendPanel(GameObject& page, QuickGameStarter& starter) {
  GameObject& panel = MakeRect("Match1vs1", page, 0, 250, 540, 340);
  BuildCodeEntry(panel, starter);
  GameObject& create = MakeNoteButton("ButtonCreate", panel, {60, 130, 260, 90}, YELLOW, -1.5f,
                                      "Create a room", 30, "friend_create");
  OnClick(create, HandleOf(starter), &QuickGameStarter::CreateRoom);
  starter.ButtonCreate = create.GetHandle();
  GameObject& share =
      MakeNoteButton("ShareGame", panel, {340, 130, 140, 90}, PINK, 1, "Share", 30, "friend_share");
  OnClick(share, HandleOf(starter), &QuickGameStarter::ShareGame);
  ui::Text& notice =
      MakeText("ShareNotice", panel, {40, 228, 460, 30}, "", 20, {}, engine::FontFace::Plain);
  notice.color = GREEN;
  starter.shareNotice = HandleOf(notice);

  GameObject& room = MakeRect("RoomCode", panel, 0, 260, 540, 70);
  ui::Text& code = MakeText("TextMatchCode", room, {40, 0, 460, 70}, "", 40);
  code.color = RED;
  starter.textMatchCode = HandleOf(code);
  starter.RoomCode = room.GetHandle();
  starter.Match1vs1 = panel.GetHandle();
}

}  // namespace

// Fixes the server for the rest of the run. It may be called before any connector exists, or
// later, when the living one is updated too.
void SetMatchServer(std::string host, std::uint16_t port) {
  MatchServerFixed() = true;
  UseMatchServer(std::move(host), port);
}

void BuildMultiplayer(engine::Scene) {
  // First: a connector made now copies the server it is to use.
  UseConfiguredMatchServer();
  EnsureConnector();
  MultiplayerManager::Instance();
  // Here the meeting kind only selects the heading. The random-match and friend panels are both
  // built at the same place, and the starter holds a handle to each.
  bool friends = RoundRules::Current().meeting == RoundRules::Meeting::FriendRoom;
  GameObject& page = MakeScreen();
  MakeHeading(page, friends ? "Play a friend" : "Random match",
              friends ? "mode_friend" : "mode_match");

  GameObject& controller = GameObject::Create("QuickGameStarter");
  auto& starter = controller.AddComponent<QuickGameStarter>();
  auto& back = controller.AddComponent<BackToMainScript>();
  controller.AddComponent<BackToSelectKey>().back = HandleOf(back);

  GameObject& match = MakeRect("Match", page, 0, 250, 540, 200);
  ui::Text& lookout = MakeText("Lookout", match, {60, 40, 420, 120},
                               "Any player of your level who is looking now meets you here.", 24,
                               "match_lookout", engine::FontFace::Plain);
  lookout.gameObject().AddComponent<FitText>().wrap = true;
  starter.Match = match.GetHandle();
  BuildFriendPanel(page, starter);
  starter.WaitTimer = BuildWaitTimer(page).GetHandle();
  // Retry and Switch level are both at y 640, over each other and over the waiting display, so
  // they must not be shown together. The starter receives a handle to each to control that.
  GameObject& retry =
      MakeNoteButton("Retry", page, {180, 640, 180, 84}, YELLOW, -1.5f, "Retry", 32, "match_retry");
  OnClick(retry, HandleOf(starter), &QuickGameStarter::RetryMatchmaking);
  starter.Retry = retry.GetHandle();
  GameObject& change = MakeNoteButton("SwitchLevel", page, {150, 640, 240, 84}, MINT, 1.5f,
                                      "Switch level", 30, "friend_switch_level");
  OnClick(change, HandleOf(starter), &QuickGameStarter::SwitchToRoomLevel);
  starter.SwitchLevel = change.GetHandle();
  Handle<LevelTextScript> levelName = HandleOf(BuildLevelName(page));
  // Lets the starter have the level name redrawn when the level changes under an open screen, for
  // instance on switching to a friend's level. The handle makes a late call harmless once the
  // label is gone.
  starter.levelChanged = [levelName] {
    if (LevelTextScript* label = levelName.Get()) label->Refresh();
  };

  ui::Text& status =
      MakeText("Status", page, {40, 770, 460, 60}, "", 26, {}, engine::FontFace::Plain);
  status.gameObject().AddComponent<FitText>().wrap = true;
  starter.message = HandleOf(status);
  ui::Text& waiting =
      MakeText("WaitingCount", page, {40, 830, 460, 30}, "", 20, {}, engine::FontFace::Plain);
  waiting.color = INK.WithAlpha(0.55f);
  starter.waitingCount = HandleOf(waiting);

  GameObject& backButton = MakeRoundButton("BackToSelect", page, {40, 40, 64, 64}, "←", WHITE, 34);
  Handle<BackToMainScript> target = HandleOf(back);
  // Leaves the same way as the back key, with the same argument; a change to one belongs in the
  // other.
  OnClick(backButton, [target] {
    if (BackToMainScript* script = target.Get()) script->BackToSelect(false);
  });
  MakeMusicSwitch(page, 456, 40);
}

}  // namespace screens
