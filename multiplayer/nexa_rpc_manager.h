#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/event.h"
#include "net/network_object.h"

// The match message object's behaviour: short "TYPE:payload" texts between the two devices of
// a match, the host's over one remote call, the client's over the other. What arrives becomes a
// class-wide event, so listeners can attach before the object exists on this peer.
class NexaRPCManager final : public engine::Behaviour {
 public:
  // Written on the wire by name, never by number. NULL_TYPE reads "NULL": an unreadable message.
  enum class MessageType : std::int32_t {
    NULL_TYPE = 0,
    CLIENTREADY = 100,
    PLAYERNAME = 101,
    GAMES0 = 200,
    GAMES1 = 201,
    REFRESHSCORE = 300,
    GAMEFINISHED = 400,
    // A friend went back to the room for a rematch: its leaving is not a goodbye.
    REMATCH = 500,
  };

  static constexpr std::string_view TEMPLATE_NAME = "NexaRPCManager";
  static constexpr std::string_view RPC_FROM_SERVER = "RPC_ReceiveMessageFromServer";
  static constexpr std::string_view RPC_FROM_CLIENT = "RPC_ReceiveMessageFromClient";
  // The match's games: what the host draws and sends, and the most answers a player can give.
  // A peer's field outside its range (answers, a score above what they can give, a second
  // games list) is dropped with one log line.
  static constexpr int GAMES_PER_MATCH = 30;

  // The template the session runner registers: host to client and client to host.
  static net::ObjectTemplate Template();

  static bool HasSpawned() { return hasSpawned; }
  static inline engine::Event<const std::vector<int>&> OnGameReceived;
  static inline engine::Event<> OnGameCanStart;
  static inline engine::Event<int, int> OnUpdateScore;
  static inline engine::Event<int> OnOpponentFinished;
  static inline engine::Event<const std::string&> OnOpponentName;
  static inline engine::Event<> OnOpponentRematch;

  // Clears HasSpawned and every subscriber of the six events.
  static void CustomDestroy();

  static std::string EncodeMessage(MessageType code, std::string_view message);
  static std::pair<MessageType, std::string> DecodeMessage(std::string_view message);
  static std::string_view TypeName(MessageType code);

  // The networked object this behaviour speaks through; spawning marks HasSpawned.
  void Bind(std::weak_ptr<net::NetworkObject> object);
  // A remote call of the object reached this peer.
  void Receive(std::string_view rpc, const std::string& message);

  void SendClientReady();
  void SendPlayerName(const std::string& playerName);
  // False when the score did not go out: no session, or the service refused it.
  bool SendMatchScore(int gameCounter, int gameScore);
  // Sent by each device at its own end of the match, so that a host holding the session for the
  // opponent knows when it may leave.
  void GameFinished(int finalScoore);
  // Sent by a friend who asks for a rematch, before leaving for the room.
  void SendRematch();

 private:
  enum class Side { HOST, CLIENT, NONE };
  Side CurrentSide() const;
  // True when the message went out (or ran here, this peer being its only target).
  bool SendRequestedMessage(const std::string& message);
  void ProcessMessage(const std::string& message);
  void SendListOfGames();
  void HandleListOfGames(const std::string& message, int index);
  void HandlePlayerNameReceived(const std::string& message);
  void HandleRefreshScore(const std::string& message);
  void HandleGameFinished(const std::string& message);

  static inline bool hasSpawned = false;
  std::weak_ptr<net::NetworkObject> object_;
  bool gamesReceived_ = false;
};
