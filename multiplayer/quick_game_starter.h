#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/event.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

// The matchmaking screen's controller: matchmaking at once in a random match; in a friend game
// a room code to create a room under or to type in, and an invitation to share.
class QuickGameStarter final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Text> message;        // the status line
  engine::Handle<engine::ui::Text> textMatchCode;  // "room code: ..."
  engine::Handle<engine::GameObject> Match1vs1;    // the friend-room panel
  engine::Handle<engine::GameObject> Match;        // the matchmaking panel
  engine::Handle<engine::GameObject> CodeStuff;    // the code entry and its controls
  engine::Handle<engine::GameObject> RoomCode;     // shows the code once a room is started
  engine::Handle<engine::GameObject> WaitTimer;    // the waiting indicator
  engine::Handle<engine::GameObject> ButtonCreate;
  // Shown when the server could not be reached or went away: matchmaking again.
  engine::Handle<engine::GameObject> Retry;
  // Offered when a typed code is open at another level: plays that level instead.
  engine::Handle<engine::GameObject> SwitchLevel;
  // Called once the level changed: the screen shows the new one.
  std::function<void()> levelChanged;
  int RoomCodeLenght = 5;
  // Players waiting at this level, asked of the server while this screen waits.
  engine::Handle<engine::ui::Text> waitingCount;
  // Shows that the invitation went to the clipboard.
  engine::Handle<engine::ui::Text> shareNotice;
  // The store page the invitation ends with.
  std::string storeLink = "https://play.google.com/store/apps/details?id=com.tallino.game";
  float waitingCountEvery = 2;  // seconds

  // A friend's match asked for a rematch: the next friend screen joins the same room again.
  static inline bool rematchPending = false;

  void CreateRoom();
  // The argument is not read: the current room code of Common is joined, or made (a rematch).
  void JoinRoom(const std::string& roomCode);
  // A code the player typed: looks for the room first and only ever joins it. A room open at
  // another level is offered ("This room plays Baby: switch level?").
  void JoinTypedRoom();
  void SwitchToRoomLevel();
  void ShareGame();
  void RetryMatchmaking();
  // The invitation: its subject and its text.
  static constexpr const char* SHARE_SUBJECT = "Tallino invitation";
  std::string ShareText() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  void StartRoom(bool joinOnly = false);
  engine::Task<void> LookForRoom(std::string code);
  void ShowCodeEntry(const std::string& why);
  int roomLevel_ = -1;
  bool rematching_ = false;  // this screen opened for a rematch in the last match's room
  void EnsureCode(const char* whoLogs);

  void ShowNetworkState();
  engine::Subscription waitingAnswers_;
  engine::Subscription networkStates_;
  float sinceAsked_ = 0;
};

// The code entry: the typed code, trimmed, becomes the room code and is joined.
class CodeValidatorAPI final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::InputField> nameInputField;

  void OnTextSubmitted();

 protected:
  void Start() override;
};

// Hides its object in training, where nothing of a match is wanted.
class NoMatchHidder final : public engine::Behaviour {
 protected:
  void Start() override;
};
