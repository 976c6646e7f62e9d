/*
 * Drives the matchmaking screen. Start begins a search at once, rejoins the room of a pending
 * rematch, or leaves the player to create a room or type a code. The code is kept in Common, where
 * every room path reads it, and StartRoom passes it to MultiplayerManager. A typed code goes from
 * CodeValidatorAPI to JoinTypedRoom, and LookForRoom asks the server who is waiting before it
 * joins. Network state changes come back through a subscription that swaps the waiting display for
 * the retry button.
 */
#include "multiplayer/quick_game_starter.h"

#include <cctype>
#include <string>

#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/round_rules.h"
#include "core/rules/utils.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/time.h"
#include "engine/platform/clipboard.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/nexa_connector.h"
#include "shell/click.h"
#include "shell/localization_manager.h"

namespace {

// An object that no longer resolves is skipped, so callers need not check their handles.
void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* live = object.Get()) live->SetActive(shown);
}

// A code that is absent, empty or all spaces counts as blank; a false result therefore also means
// the optional may be dereferenced.
bool Blank(const std::optional<std::string>& code) {
  if (!code) return true;
  for (unsigned char c : *code) {
    if (std::isspace(c) == 0) return false;
  }
  return true;
}

// " AB12 " gives first 1 and last 5, hence "AB12". For text of spaces only, first runs up to last
// and the result is empty.
std::string Trim(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first])) != 0) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])) != 0) --last;
  return text.substr(first, last - first);
}

}  // namespace

void QuickGameStarter::Start() {
  Logger::Log("QuickGameStarter Start: the matchmaking screen");
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.message = message;
  GameManager& session = GameManager::Instance();
  bool friends = RoundRules::Current().meeting == RoundRules::Meeting::FriendRoom;
  Show(Match1vs1, friends);
  Show(Retry, false);
  Show(SwitchLevel, false);
  // This callback and the one below capture this, so neither may be called once the screen is
  // gone.
  networkStates_ = manager.OnNetworkStateChanged.Subscribe([this] { ShowNetworkState(); });
  if (NexaConnector* connector = NexaConnector::Instance()) {
    waitingAnswers_ = connector->OnWaitingCount.Subscribe([this](std::uint32_t count) {
      std::string text = "Players waiting at this level: " + std::to_string(count);
      Logger::Log("QuickGameStarter " + text);
      Utils::SetText(waitingCount, text);
    });
  }
  if (friends && rematchPending && !Blank(Common::RoomCode())) {
    // Two friends who both ask for a rematch meet again in the same room.
    rematchPending = false;
    // Must be set before JoinRoom, because StartRoom reads it to choose the number of retries.
    // rematchPending is already cleared, so a later visit to the screen starts afresh.
    rematching_ = true;
    Show(Match, false);
    JoinRoom(*Common::RoomCode());
    return;
  }
  rematchPending = false;
  if (friends) {
    Show(Match, false);
    Utils::SetText(message, "Create the room or enter the code of the room created by your friend");
    // Replaces any code left from before. CreateRoom then uses this one, unless a typed code has
    // taken its place.
    Common::SetRoomCode(Common::GetUniqueId(RoomCodeLenght));
    Show(RoomCode, false);
    Utils::SetText(textMatchCode, "room code: " + *Common::RoomCode());
    Show(WaitTimer, false);
    return;
  }
  Show(Match, true);
  Show(WaitTimer, true);
  Logger::Log("QuickGameStarter: matchmaking starts");
  manager.StartMatchmaking(session.level, "");
}

void QuickGameStarter::ShowNetworkState() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  using State = MultiplayerManager::NetworkState;
  // Both states end the waiting and offer a retry, but only ServerGone writes its message here.
  // The last waiting count is wiped with it, since it came over the link that dropped.
  bool lost = manager.networkState == State::Failed || manager.networkState == State::ServerGone;
  if (manager.networkState == State::ServerGone) {
    Utils::SetText(message, LocalizationManager::TextOr("match_server_lost",
                                                        "The connection to the server was lost."));
    Utils::SetText(waitingCount, "");
  }
  Show(WaitTimer, !lost);
  Show(Retry, lost);
}

void QuickGameStarter::RetryMatchmaking() {
  ::PlayClick();
  Show(Retry, false);
  Show(WaitTimer, true);
  MultiplayerManager::Instance().RetryMatchmaking();
}

// Asks for the waiting count at intervals while the network runs; the answer arrives in the
// OnWaitingCount listener set up in Start. Unscaled time keeps the interval the same when game
// time is slowed or paused. The timer restarts whether or not the request went out, so a failed
// one is repeated a full interval later.
void QuickGameStarter::Update() {
  NexaConnector* connector = NexaConnector::Instance();
  if (connector == nullptr || !connector->networkStarted) return;
  sinceAsked_ += engine::Time::Current().unscaledDeltaTime;
  if (sinceAsked_ < waitingCountEvery) return;
  sinceAsked_ = 0;
  connector->RequestWaitingCount(GameManager::Instance().level);
}

// Fills in a code only when there is none; the callers rely on this when they dereference
// Common::RoomCode afterwards.
void QuickGameStarter::EnsureCode(const char* whoLogs) {
  if (!Blank(Common::RoomCode())) return;
  Logger::Log(std::string(whoLogs) + " RoomCode is null");
  Common::SetRoomCode(Common::GetUniqueId(RoomCodeLenght));
}

void QuickGameStarter::CreateRoom() {
  Logger::Log("QuickGameStarter.CreateRoom");
  EnsureCode("QuickGameStarter.CreateRoom");
  ::PlayClick();
  Show(RoomCode, true);
  StartRoom();
}

// The argument is ignored: the room comes from Common::RoomCode, which has to be set beforehand.
void QuickGameStarter::JoinRoom(const std::string&) {
  Logger::Log("QuickGameStarter.JoinRoom");
  EnsureCode("QuickGameStarter.JoinRoom");
  Show(RoomCode, true);
  Utils::SetText(textMatchCode, "room code: " + *Common::RoomCode());
  StartRoom();
}

// joinOnly is true on the two paths that follow a probe, where a player was seen waiting in the
// room. Creating a room and a rematch leave it to the default.
void QuickGameStarter::StartRoom(bool joinOnly) {
  Show(CodeStuff, false);
  Show(WaitTimer, true);
  Show(ButtonCreate, false);
  Show(SwitchLevel, false);
  // The friend's device may still hold the match just played under the room's code.
  MultiplayerManager::Instance().StartMatchmaking(
      GameManager::Instance().level, Common::RoomCode().value_or(""), joinOnly,
      rematching_ ? MultiplayerManager::REMATCH_FULL_RETRIES : 0);
}

void QuickGameStarter::JoinTypedRoom() {
  Logger::Log("QuickGameStarter.JoinRoom");
  EnsureCode("QuickGameStarter.JoinRoom");
  std::string code = *Common::RoomCode();
  // The entry controls stay hidden while the server is asked, and ShowCodeEntry brings them back
  // if no room fits. The level offer goes too, because it belonged to the code typed before.
  Show(CodeStuff, false);
  Show(ButtonCreate, false);
  Show(SwitchLevel, false);
  Show(Retry, false);
  Show(WaitTimer, true);
  Utils::SetText(message, LocalizationManager::Filled(
                              LocalizationManager::TextOr("match_looking_for_room",
                                                          "Looking for room {code}..."),
                              "{code}", code));
  LookForRoom(std::move(code)).TieTo(HandleAs<QuickGameStarter>()).Forget();
}

// The code is taken by value so that it lives in the coroutine's own frame and is still valid
// after the wait.
engine::Task<void> QuickGameStarter::LookForRoom(std::string code) {
  NexaConnector* connector = NexaConnector::Instance();
  if (connector == nullptr) co_return;
  std::vector<std::uint32_t> counts = co_await connector->ProbeRoom(code);
  // Read after the wait, so a level changed in the meantime is the one compared.
  const int level = GameManager::Instance().level;
  // ProbeRoom gives three counts, or none when the server can't be reached. The level is checked
  // as well because it indexes the counts below.
  if (counts.size() != 3 || level < 0 || level > 2) {
    ShowCodeEntry(
        LocalizationManager::TextOr("match_could_not_connect", "Could not connect: ") +
        LocalizationManager::TextOr("match_why_no_answer", "the server does not answer."));
    co_return;
  }
  Logger::Log("QuickGameStarter room '" + code + "' waits " + std::to_string(counts[0]) + ", " +
              std::to_string(counts[1]) + ", " + std::to_string(counts[2]) + " by level");
  // With counts 0, 2, 0 a player at level 1 joins straight away, while one at level 0 falls
  // through to the loop and is offered level 1, "Student".
  if (counts[static_cast<std::size_t>(level)] > 0) {
    Show(RoomCode, true);
    Utils::SetText(textMatchCode, "room code: " + code);
    StartRoom(true);
    co_return;
  }
  static constexpr const char* LEVEL_NAMES[] = {"Baby", "Student", "Genius"};
  static constexpr const char* LEVEL_KEYS[] = {"level_baby", "level_student", "level_genius"};
  // If players wait at several other levels, the lowest one is offered.
  for (int other = 0; other < 3; ++other) {
    if (counts[static_cast<std::size_t>(other)] == 0) continue;
    // Remembered for SwitchToRoomLevel, which runs only if the player accepts the offer.
    roomLevel_ = other;
    ShowCodeEntry(LocalizationManager::Filled(
        LocalizationManager::TextOr("match_room_plays", "This room plays {level}: switch level?"),
        "{level}", LocalizationManager::TextOr(LEVEL_KEYS[other], LEVEL_NAMES[other])));
    Show(SwitchLevel, true);
    co_return;
  }
  ShowCodeEntry(LocalizationManager::TextOr("match_no_room", "No room with this code is open."));
}

void QuickGameStarter::ShowCodeEntry(const std::string& why) {
  Logger::Log("QuickGameStarter " + why);
  Utils::SetText(message, why);
  Show(WaitTimer, false);
  Show(CodeStuff, true);
  Show(ButtonCreate, true);
}

void QuickGameStarter::SwitchToRoomLevel() {
  if (roomLevel_ < 0 || roomLevel_ > 2) return;
  ::PlayClick();
  // Has to change before StartRoom, which reads the level from GameManager for the search. The
  // room is not probed a second time.
  GameManager::Instance().level = roomLevel_;
  Logger::Log("QuickGameStarter switched to level " + std::to_string(roomLevel_));
  if (levelChanged) levelChanged();
  Show(RoomCode, true);
  Utils::SetText(textMatchCode, "room code: " + Common::RoomCode().value_or(""));
  StartRoom(true);
}

std::string QuickGameStarter::ShareText() const {
  return " Download Tallino and challenge me in a match! \n Are you smart enough? \n\n " +
         storeLink;
}

void QuickGameStarter::ShareGame() {
  ::PlayClick();
  // On a desktop the invitation goes to the clipboard, to be pasted where the friend reads it.
  bool copied = engine::Clipboard::SetText(ShareText());
  Logger::Log(std::string("QuickGameStarter.ShareGame ") + SHARE_SUBJECT +
              (copied ? " copied to the clipboard" : " could not be copied"));
  Utils::SetText(shareNotice, copied ? "Invitation copied: paste it to your friend"
                                     : "The invitation could not be copied");
}

// A field that is already assigned is kept; the search among the children is only the fallback.
void CodeValidatorAPI::Start() {
  if (!nameInputField) {
    nameInputField = engine::Handle<engine::ui::InputField>(
        gameObject().GetComponentInChildren<engine::ui::InputField>(true));
  }
}

void CodeValidatorAPI::OnTextSubmitted() {
  engine::ui::InputField* field = nameInputField.Get();
  // Stored before JoinTypedRoom is called, because that method takes no argument and reads the
  // code from Common.
  Common::SetRoomCode(Trim(field != nullptr ? field->text() : std::string()));
  auto* starter = engine::FindObjectOfType<QuickGameStarter>();
  if (starter != nullptr) starter->JoinTypedRoom();
}

// Hides its own object in rounds played without an opponent.
void NoMatchHidder::Start() {
  if (RoundRules::Current().meeting == RoundRules::Meeting::Alone) gameObject().SetActive(false);
}
