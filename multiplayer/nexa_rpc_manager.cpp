/*
 * Encodes, sends, checks and dispatches the short texts that carry a two-player match. Outgoing
 * calls build a "TYPE:payload" text and pass through SendRequestedMessage, which picks the remote
 * call by the authority this peer holds. Incoming ones go through Receive and ProcessMessage to a
 * handler, which raises a class-wide event. The client's CLIENTREADY opens the match: the host
 * answers it by drawing, loading and sending the games. Bind must come before a send, because
 * without a live, spawned object this peer has no side to speak for.
 */
#include "multiplayer/nexa_rpc_manager.h"

#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "content/level_keys.h"
#include "content/remote_config_service.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/round_score.h"
#include "engine/random.h"

namespace {

using MessageType = NexaRPCManager::MessageType;

// Read in both directions: TypeName goes from type to word, DecodeMessage from word to type. A new
// message type needs a row here, or it goes out as "NULL" and is unreadable on the other device.
constexpr std::array<std::pair<MessageType, std::string_view>, 8> NAMES{{
    {MessageType::NULL_TYPE, "NULL"},
    {MessageType::CLIENTREADY, "CLIENTREADY"},
    {MessageType::PLAYERNAME, "PLAYERNAME"},
    {MessageType::GAMES0, "GAMES0"},
    {MessageType::GAMES1, "GAMES1"},
    {MessageType::REFRESHSCORE, "REFRESHSCORE"},
    {MessageType::GAMEFINISHED, "GAMEFINISHED"},
    {MessageType::REMATCH, "REMATCH"},
}};

// An empty text counts as blank, since the loop finds nothing to object to. Reading bytes as
// unsigned char keeps std::isspace defined for values above 127, which UTF-8 text contains.
bool Blank(std::string_view text) {
  for (unsigned char c : text) {
    if (std::isspace(c) == 0) return false;
  }
  return true;
}

// A whole field as a decimal 32-bit integer; anything else is a parse error.
int ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it can't use without calling that an error: "12x"
  // yields 12 with stop before the x. Comparing stop with end rejects such text, and an overflow
  // shows up in error. The exception ends in Receive.
  if (text.empty() || error != std::errc() || stop != end) {
    throw std::invalid_argument("not a decimal integer: " + std::string(text));
  }
  return value;
}

// The most `solved` right answers can give in this round: each given at once.
std::int64_t MostFor(int solved) {
  // The level and its settings are read from this device at each call, so a peer's score is
  // measured against the round as it is set up here.
  const int level = GameManager::Instance().level;
  const int seconds = RemoteConfigService::Instance().GetInt(
      level_keys::Setting(level, level_keys::LEVEL_SETTINGS[0]), 0);
  return solved * MostPerSolve(level, seconds);
}

// A peer's message that no honest device sends: dropped, with one line saying so.
void Drop(const std::string& what, const std::string& message) {
  Logger::LogWarning("NexaRPCManager drops " + what + ": " + message);
}

}  // namespace

net::ObjectTemplate NexaRPCManager::Template() {
  using net::Role;
  return net::ObjectTemplate{std::string(TEMPLATE_NAME),
                             {{std::string(RPC_FROM_SERVER), net::RoleBits(Role::STATE_AUTHORITY),
                               net::RoleBits(Role::INPUT_AUTHORITY)},
                              {std::string(RPC_FROM_CLIENT), net::RoleBits(Role::INPUT_AUTHORITY),
                               net::RoleBits(Role::STATE_AUTHORITY)}},
                             {}};
}

// The events are static and outlive any one message object, so a listener left from an earlier
// match would hear the next one. gamesReceived_ belongs to the object and needs no reset here: a
// new object starts with it false.
void NexaRPCManager::CustomDestroy() {
  hasSpawned = false;
  OnGameReceived.Clear();
  OnGameCanStart.Clear();
  OnUpdateScore.Clear();
  OnOpponentFinished.Clear();
  OnOpponentName.Clear();
  OnOpponentRematch.Clear();
}

std::string_view NexaRPCManager::TypeName(MessageType code) {
  for (const auto& [type, name] : NAMES) {
    if (type == code) return name;
  }
  return "NULL";
}

// The payload is not escaped. That works because no type name holds a colon and DecodeMessage cuts
// at the first one only: the name "A:B" travels as "PLAYERNAME:A:B" and comes back as "A:B".
std::string NexaRPCManager::EncodeMessage(MessageType code, std::string_view message) {
  std::string text(TypeName(code));
  text += ':';
  text += message;
  return text;
}

// Splits at the first colon, so "REFRESHSCORE:3;450" gives REFRESHSCORE and "3;450". Blank text, a
// missing colon or an unknown word gives NULL_TYPE with an empty payload, which ProcessMessage
// ignores.
std::pair<MessageType, std::string> NexaRPCManager::DecodeMessage(std::string_view message) {
  if (Blank(message)) return {MessageType::NULL_TYPE, {}};
  std::size_t colon = message.find(':');
  if (colon == std::string_view::npos) return {MessageType::NULL_TYPE, {}};
  std::string_view word = message.substr(0, colon);
  std::string payload(message.substr(colon + 1));
  for (const auto& [type, name] : NAMES) {
    if (word == name && type != MessageType::NULL_TYPE) return {type, payload};
  }
  // The decimal value of a member reads as that member.
  int number = 0;
  // "300:3;450" is thus read like "REFRESHSCORE:3;450", while "300x" stops short of the word's end
  // and stays unreadable.
  auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (!word.empty() && error == std::errc() && stop == word.data() + word.size()) {
    for (const auto& [type, name] : NAMES) {
      if (static_cast<int>(type) == number && type != MessageType::NULL_TYPE) {
        return {type, payload};
      }
    }
  }
  return {MessageType::NULL_TYPE, {}};
}

// The object is held weakly, so each use has to lock it first. hasSpawned is static and stays true
// after the object is gone, until CustomDestroy clears it.
void NexaRPCManager::Bind(std::weak_ptr<net::NetworkObject> object) {
  object_ = std::move(object);
  Logger::Log("NexaRPCManager Spawned");
  hasSpawned = true;
}

// Worked out anew on each call instead of stored, so a despawn or a change of authority counts
// from the next message on.
NexaRPCManager::Side NexaRPCManager::CurrentSide() const {
  auto object = object_.lock();
  if (!object || !object->IsSpawned()) return Side::NONE;
  // State authority first: a peer holding both acts as the host.
  if (object->HasStateAuthority()) return Side::HOST;
  if (object->HasInputAuthority()) return Side::CLIENT;
  return Side::NONE;
}

// The payload is empty, but the text still ends in a colon, which DecodeMessage requires. On the
// host it leads to SendListOfGames.
void NexaRPCManager::SendClientReady() {
  Logger::Log("NexaRPCManager SendClientReady");
  SendRequestedMessage(EncodeMessage(MessageType::CLIENTREADY, ""));
}

void NexaRPCManager::SendPlayerName(const std::string& playerName) {
  Logger::Log("NexaRPCManager SendPlayerName");
  SendRequestedMessage(EncodeMessage(MessageType::PLAYERNAME, playerName));
}

// Four answers and 320 points go out as "REFRESHSCORE:4;320"; HandleRefreshScore takes the two
// fields in this order.
bool NexaRPCManager::SendMatchScore(int gameCounter, int gameScore) {
  Logger::Log("NexaRPCManager SendMatchScore");
  return SendRequestedMessage(EncodeMessage(
      MessageType::REFRESHSCORE, std::to_string(gameCounter) + ";" + std::to_string(gameScore)));
}

void NexaRPCManager::GameFinished(int finalScoore) {
  Logger::Log("NexaRPCManager GameFinished");
  SendRequestedMessage(EncodeMessage(MessageType::GAMEFINISHED, std::to_string(finalScoore)));
}

void NexaRPCManager::SendRematch() {
  Logger::Log("NexaRPCManager SendRematch");
  SendRequestedMessage(EncodeMessage(MessageType::REMATCH, ""));
}

bool NexaRPCManager::SendRequestedMessage(const std::string& message) {
  Side side = CurrentSide();
  // Locked again after CurrentSide has released its own pointer; this one keeps the object alive
  // through the call to Rpc.
  auto object = object_.lock();
  if (side == Side::NONE || !object) {
    Logger::LogError("NexaRPCManager CAN'T send message: no authority");
    return false;
  }
  std::string_view rpc = side == Side::HOST ? RPC_FROM_SERVER : RPC_FROM_CLIENT;
  Logger::Log(std::string(side == Side::HOST ? "NexaRPCManager Server sending message: "
                                             : "NexaRPCManager Client sending message: ") +
              message);
  net::RpcResult result = object->Rpc(rpc, message);
  // The service refuses a text over its limit and calls without the role; say so, send nothing.
  if (result == net::RpcResult::TEXT_TOO_LONG || result == net::RpcResult::INVALID_UTF8 ||
      result == net::RpcResult::NOT_AUTHORIZED || result == net::RpcResult::UNKNOWN_RPC) {
    Logger::LogWarning("NexaRPCManager message refused by the session service: " + message);
  }
  // Any other result is reported as a failure, including those the warning above does not name.
  return result == net::RpcResult::SENT || result == net::RpcResult::RAN_LOCALLY;
}

// The call's name only filters and labels the log; which side may act on a message is decided
// later, by CurrentSide in ProcessMessage.
void NexaRPCManager::Receive(std::string_view rpc, const std::string& message) {
  if (rpc == RPC_FROM_SERVER) {
    Logger::Log("NexaRPCManager [Client] received a message from server: " + message);
  } else if (rpc == RPC_FROM_CLIENT) {
    Logger::Log("NexaRPCManager [Server] received a message from client: " + message);
  } else {
    return;
  }
  try {
    ProcessMessage(message);
  } catch (const std::exception& error) {
    // A payload that doesn't parse raises nothing and changes nothing.
    Logger::LogError(std::string("NexaRPCManager can't read the message: ") + error.what());
  }
}

// Only the host answers CLIENTREADY and only the client takes a games list, so either one has no
// effect on the wrong side. The remaining types are handled alike on both. GAMES0 and GAMES1 share
// one handler, though only GAMES0 is sent from here.
void NexaRPCManager::ProcessMessage(const std::string& message) {
  auto [type, payload] = DecodeMessage(message);
  Side side = CurrentSide();
  switch (type) {
    case MessageType::CLIENTREADY:
      if (side == Side::HOST) SendListOfGames();
      break;
    case MessageType::PLAYERNAME:
      HandlePlayerNameReceived(payload);
      break;
    case MessageType::GAMES0:
    case MessageType::GAMES1:
      if (side == Side::CLIENT) HandleListOfGames(payload, 0);
      break;
    case MessageType::REFRESHSCORE:
      HandleRefreshScore(payload);
      break;
    case MessageType::GAMEFINISHED:
      HandleGameFinished(payload);
      break;
    case MessageType::REMATCH:
      OnOpponentRematch.Raise();
      break;
    default:
      break;
  }
}

// The draws are independent, so one game can come up twice in a match. The host loads its own
// games before sending the indexes, then raises OnGameCanStart; the client learns of the games
// through OnGameReceived instead.
void NexaRPCManager::SendListOfGames() {
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  engine::Random random(static_cast<std::uint64_t>(ticks));
  GameManager& session = GameManager::Instance();
  const GameListPtr& games = session.Games();
  auto count = static_cast<std::uint32_t>(games ? games->size() : 0);
  // An empty list gives index 0 every time (Below(0) is 0), never a draw from an empty range.
  std::vector<int> gamesIndex;
  gamesIndex.reserve(GAMES_PER_MATCH);
  for (int i = 0; i < GAMES_PER_MATCH; ++i) {
    gamesIndex.push_back(static_cast<int>(random.Below(count)));
  }
  session.SetGames(session.LoadGames(gamesIndex));
  // Sent as a JSON array such as [4,17,4], with GAMES_PER_MATCH entries, the form and length
  // HandleListOfGames insists on.
  SendRequestedMessage(EncodeMessage(MessageType::GAMES0, nlohmann::json(gamesIndex).dump()));
  OnGameCanStart.Raise();
}

void NexaRPCManager::HandleListOfGames(const std::string& message, int) {
  // The host draws the match's games once; a later list would change them mid-match.
  if (gamesReceived_) return Drop("a second games list", message);
  nlohmann::json list = nlohmann::json::parse(message);
  if (!list.is_array()) throw std::invalid_argument("the games list is not an array");
  if (list.size() != static_cast<std::size_t>(GAMES_PER_MATCH))
    return Drop("a games list of another length", message);
  std::vector<int> gamesIndex;
  for (const auto& item : list) {
    if (!item.is_number_integer()) throw std::invalid_argument("a game index is not an integer");
    // Read as 64 bits first, so that 3000000000 fails the range check instead of being narrowed to
    // a wrong int below.
    if (item.get<std::int64_t>() < 0 ||
        item.get<std::int64_t>() > std::numeric_limits<int>::max()) {
      return Drop("a games list with an index out of range", message);
    }
    gamesIndex.push_back(item.get<int>());
  }
  // Set only once every check has passed, so a rejected list does not block a proper one after it.
  // It comes before the event so that a list arriving during a listener's work already counts as
  // the second.
  gamesReceived_ = true;
  OnGameReceived.Raise(gamesIndex);
}

void NexaRPCManager::HandlePlayerNameReceived(const std::string& message) {
  OnOpponentName.Raise(message);
}

// Cuts the text at each semicolon: "3;450" gives "3" and "450". Fields after the second are
// ignored, and a text with fewer than two is passed over without a log line.
void NexaRPCManager::HandleRefreshScore(const std::string& message) {
  std::vector<std::string_view> parts;
  std::string_view rest = message;
  for (;;) {
    std::size_t cut = rest.find(';');
    parts.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (parts.size() < 2) return;
  int gameCounter = ParseInt(parts[0]);
  int gameScore = ParseInt(parts[1]);
  // The counter is a number of answers, not an index, so 30 itself is valid. With 0 answers the
  // limit is 0 points, and only "0;0" passes.
  if (gameCounter < 0 || gameCounter > GAMES_PER_MATCH || gameScore < 0 ||
      gameScore > MostFor(gameCounter)) {
    return Drop("a score out of range", message);
  }
  OnUpdateScore.Raise(gameCounter, gameScore);
}

// No answer count comes with a final score, so the limit is what all 30 games together could give.
void NexaRPCManager::HandleGameFinished(const std::string& message) {
  int finalScore = ParseInt(message);
  if (finalScore < 0 || finalScore > MostFor(GAMES_PER_MATCH)) {
    return Drop("a final score out of range", message);
  }
  OnOpponentFinished.Raise(finalScore);
}
