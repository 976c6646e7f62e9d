#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/reasons.h"

namespace net {

// Every message between a runner and tallino-server, declared once. A packet is one message: a
// type byte, then the fields in the order each schema's Fields() visits them (wire.h says how a
// field is written). Decoding checks each field against the range written next to it; anything
// outside, a truncated or oversize packet, trailing bytes, an unknown type or a message sent the
// wrong way is an error, never a crash.
// 2: a start may be sent to another server (Redirect) and bring the ticket it was given.
// 3: a start may be moved to another port of the same server (Move).
// 4: a start's answer names the session's identity, which its name (a room's code) is not.
inline constexpr std::uint32_t PROTOCOL_VERSION = 4;
inline constexpr std::size_t MAX_PACKET_BYTES = 2048;
// ENet drops a packet over this before it is reassembled: a peer cannot make the server buffer
// megabytes. Between the two, the decoder refuses the packet with a reason.
inline constexpr std::size_t ENET_MAX_PACKET_BYTES = 2 * MAX_PACKET_BYTES;
inline constexpr std::size_t RPC_TEXT_MAX_BYTES = 504;  // one remote call's text
inline constexpr std::size_t PROPERTY_MAX_CHARS = 128;  // one replicated text, in code points
inline constexpr std::size_t PROPERTY_MAX_BYTES = PROPERTY_MAX_CHARS * 4;
inline constexpr std::size_t NAME_MAX_BYTES = 64;     // session, lobby, template, call names
inline constexpr std::size_t KEY_MAX_BYTES = 32;      // session property keys
inline constexpr std::size_t DETAIL_MAX_BYTES = 128;  // the words of a refusal
inline constexpr std::size_t TICKET_MAX_BYTES = 64;   // a seat held on another server
inline constexpr std::size_t MAX_SESSION_PROPERTIES = 8;
// The text session property that carries a seat claim: the server takes it out before matching
// and hands it, with the seat the peer got, to whoever watches seats.
inline constexpr std::string_view SEAT_TICKET_PROPERTY = "seat_ticket";
inline constexpr std::size_t MAX_PLAYERS = 16;
inline constexpr std::size_t MAX_RPCS_PER_TEMPLATE = 16;
inline constexpr std::size_t MAX_TEXTS_PER_TEMPLATE = 16;
inline constexpr std::size_t MAX_OBJECTS_PER_SESSION = 16;
inline constexpr std::uint32_t MAX_NETWORK_ID = 0x7FFFFFFF;
inline constexpr std::int64_t MAX_PLAYER_ID = 0x7FFFFFFF;

// Who may send a message: the server refuses a client-bound type from a client and the reverse.
enum class Direction : std::uint8_t { TO_SERVER, TO_CLIENT };

enum class MessageType : std::uint8_t {
  HELLO = 1,
  WELCOME,
  REFUSED,
  START_GAME,
  START_RESULT,
  PLAYER_JOINED,
  PLAYER_LEFT,
  SET_SESSION_FLAGS,
  SESSION_FLAGS,
  SPAWN,
  SPAWNED,
  DESPAWN,
  DESPAWNED,
  RPC,
  RPC_DELIVERED,
  SET_TEXT,
  TEXT_CHANGED,
  SHUTDOWN,
  QUERY_WAITING,
  WAITING_COUNT,
  NOTICE,
  REDIRECT,
  MOVE,
};

// A field walker: Encoder and Decoder (protocol.cpp) both offer these members, so a schema is
// one Fields() template. Limits are inclusive.
#define NET_TEXT(io, field, maxBytes, maxChars) io.Text(field, maxBytes, maxChars, #field)
#define NET_INT(io, field, min, max) io.Int(field, min, max, #field)

struct IntProperty {
  std::string key;
  std::int32_t value = 0;
  template <class IO>
  void Fields(IO& io) {
    NET_TEXT(io, key, KEY_MAX_BYTES, KEY_MAX_BYTES);
    NET_INT(io, value, std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max());
  }
};

struct TextProperty {
  std::string key;
  std::string value;
  template <class IO>
  void Fields(IO& io) {
    NET_TEXT(io, key, KEY_MAX_BYTES, KEY_MAX_BYTES);
    NET_TEXT(io, value, PROPERTY_MAX_BYTES, PROPERTY_MAX_CHARS);
  }
};

struct PropertySet {
  std::vector<IntProperty> ints;
  std::vector<TextProperty> texts;
  template <class IO>
  void Fields(IO& io) {
    io.List(ints, MAX_SESSION_PROPERTIES, "ints");
    io.List(texts, MAX_SESSION_PROPERTIES, "texts");
  }
};

// A remote call a template declares: who may send it, who receives it (Role bits).
struct RpcDecl {
  std::string name;
  std::uint8_t sources = 0;
  std::uint8_t targets = 0;
  template <class IO>
  void Fields(IO& io) {
    NET_TEXT(io, name, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_INT(io, sources, 1, 7);
    NET_INT(io, targets, 1, 7);
  }
};

// A replicated text a template declares, with the behaviour that owns it (named in errors).
struct TextDecl {
  std::string owner;
  std::string name;
  template <class IO>
  void Fields(IO& io) {
    NET_TEXT(io, owner, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_TEXT(io, name, NAME_MAX_BYTES, NAME_MAX_BYTES);
  }
};

struct ObjectInfo {
  std::uint32_t id = 0;
  std::string templateName;
  std::int32_t inputAuthority = 0;  // 0: nobody
  std::vector<RpcDecl> rpcs;
  std::vector<TextDecl> texts;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, id, 1, MAX_NETWORK_ID);
    NET_TEXT(io, templateName, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_INT(io, inputAuthority, 0, MAX_PLAYER_ID);
    io.List(rpcs, MAX_RPCS_PER_TEMPLATE, "rpcs");
    io.List(texts, MAX_TEXTS_PER_TEMPLATE, "texts");
  }
};

#define NET_MESSAGE(Name, TypeValue, DirectionValue)                \
  static constexpr MessageType TYPE = MessageType::TypeValue;       \
  static constexpr Direction DIRECTION = Direction::DirectionValue; \
  static constexpr const char* NAME = #Name

struct Hello {
  NET_MESSAGE(Hello, HELLO, TO_SERVER);
  std::uint32_t version = PROTOCOL_VERSION;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, version, 0, std::numeric_limits<std::uint32_t>::max());
  }
};

struct Welcome {
  NET_MESSAGE(Welcome, WELCOME, TO_CLIENT);
  std::uint32_t version = PROTOCOL_VERSION;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, version, 0, std::numeric_limits<std::uint32_t>::max());
  }
};

// The server will not serve this peer; it disconnects it right after.
struct Refused {
  NET_MESSAGE(Refused, REFUSED, TO_CLIENT);
  ShutdownReason reason = ShutdownReason::ERROR;
  std::string detail;
  template <class IO>
  void Fields(IO& io) {
    io.Enum(reason, SHUTDOWN_REASON_LAST, "reason");
    NET_TEXT(io, detail, DETAIL_MAX_BYTES, DETAIL_MAX_BYTES);
  }
};

// Automatic host-or-client: join an open, visible session of the lobby whose properties equal
// these (and whose name is this one, when given) and that has a seat, else create it and host.
// After a Redirect, the ticket it gave: the seat it holds comes first.
struct StartGame {
  NET_MESSAGE(StartGame, START_GAME, TO_SERVER);
  std::string sessionName;
  std::string lobby;
  std::uint32_t playerCount = 2;
  PropertySet properties;
  std::string ticket;
  template <class IO>
  void Fields(IO& io) {
    NET_TEXT(io, sessionName, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_TEXT(io, lobby, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_INT(io, playerCount, 1, MAX_PLAYERS);
    properties.Fields(io);
    NET_TEXT(io, ticket, TICKET_MAX_BYTES, TICKET_MAX_BYTES);
  }
};

struct StartResult {
  NET_MESSAGE(StartResult, START_RESULT, TO_CLIENT);
  bool ok = false;
  ShutdownReason reason = ShutdownReason::OK;
  std::string sessionName;
  // Unique over the server's runs and over the servers of a community, unlike the name, which a
  // later room of the same code takes again.
  std::string sessionId;
  std::int32_t localPlayer = 0;
  std::int32_t hostPlayer = 0;
  std::vector<std::int32_t> players;  // every active player, this one included
  bool open = true;
  bool visible = true;
  template <class IO>
  void Fields(IO& io) {
    io.Flag(ok, "ok");
    io.Enum(reason, SHUTDOWN_REASON_LAST, "reason");
    NET_TEXT(io, sessionName, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_TEXT(io, sessionId, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_INT(io, localPlayer, 0, MAX_PLAYER_ID);
    NET_INT(io, hostPlayer, 0, MAX_PLAYER_ID);
    io.IntList(players, MAX_PLAYERS, 1, MAX_PLAYER_ID, "players");
    io.Flag(open, "open");
    io.Flag(visible, "visible");
  }
};

struct PlayerJoined {
  NET_MESSAGE(PlayerJoined, PLAYER_JOINED, TO_CLIENT);
  std::int32_t player = 0;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, player, 1, MAX_PLAYER_ID);
  }
};

struct PlayerLeft {
  NET_MESSAGE(PlayerLeft, PLAYER_LEFT, TO_CLIENT);
  std::int32_t player = 0;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, player, 1, MAX_PLAYER_ID);
  }
};

struct SetSessionFlags {
  NET_MESSAGE(SetSessionFlags, SET_SESSION_FLAGS, TO_SERVER);
  bool open = true;
  bool visible = true;
  template <class IO>
  void Fields(IO& io) {
    io.Flag(open, "open");
    io.Flag(visible, "visible");
  }
};

struct SessionFlags {
  NET_MESSAGE(SessionFlags, SESSION_FLAGS, TO_CLIENT);
  bool open = true;
  bool visible = true;
  template <class IO>
  void Fields(IO& io) {
    io.Flag(open, "open");
    io.Flag(visible, "visible");
  }
};

struct Spawn {
  NET_MESSAGE(Spawn, SPAWN, TO_SERVER);
  ObjectInfo object;
  template <class IO>
  void Fields(IO& io) {
    object.Fields(io);
  }
};

struct Spawned {
  NET_MESSAGE(Spawned, SPAWNED, TO_CLIENT);
  ObjectInfo object;
  std::int32_t stateAuthority = 0;
  template <class IO>
  void Fields(IO& io) {
    object.Fields(io);
    NET_INT(io, stateAuthority, 1, MAX_PLAYER_ID);
  }
};

struct Despawn {
  NET_MESSAGE(Despawn, DESPAWN, TO_SERVER);
  std::uint32_t id = 0;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, id, 1, MAX_NETWORK_ID);
  }
};

struct Despawned {
  NET_MESSAGE(Despawned, DESPAWNED, TO_CLIENT);
  std::uint32_t id = 0;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, id, 1, MAX_NETWORK_ID);
  }
};

// A remote call on an object; `rpc` indexes the calls its template declared at spawn. The text is
// a string, or (RpcView) a view into the packet, read and passed on without a copy.
template <class Text>
struct BasicRpc {
  NET_MESSAGE(Rpc, RPC, TO_SERVER);
  std::uint32_t id = 0;
  std::uint32_t rpc = 0;
  Text text;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, id, 1, MAX_NETWORK_ID);
    NET_INT(io, rpc, 0, MAX_RPCS_PER_TEMPLATE - 1);
    NET_TEXT(io, text, RPC_TEXT_MAX_BYTES, RPC_TEXT_MAX_BYTES);
  }
};
using Rpc = BasicRpc<std::string>;
using RpcView = BasicRpc<std::string_view>;

template <class Text>
struct BasicRpcDelivered {
  NET_MESSAGE(RpcDelivered, RPC_DELIVERED, TO_CLIENT);
  std::uint32_t id = 0;
  std::uint32_t rpc = 0;
  std::int32_t source = 0;
  Text text;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, id, 1, MAX_NETWORK_ID);
    NET_INT(io, rpc, 0, MAX_RPCS_PER_TEMPLATE - 1);
    NET_INT(io, source, 1, MAX_PLAYER_ID);
    NET_TEXT(io, text, RPC_TEXT_MAX_BYTES, RPC_TEXT_MAX_BYTES);
  }
};
using RpcDelivered = BasicRpcDelivered<std::string>;
using RpcDeliveredView = BasicRpcDelivered<std::string_view>;

// A replicated text of an object; `text` indexes the texts its template declared at spawn.
struct SetText {
  NET_MESSAGE(SetText, SET_TEXT, TO_SERVER);
  std::uint32_t id = 0;
  std::uint32_t text = 0;
  std::string value;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, id, 1, MAX_NETWORK_ID);
    NET_INT(io, text, 0, MAX_TEXTS_PER_TEMPLATE - 1);
    NET_TEXT(io, value, PROPERTY_MAX_BYTES, PROPERTY_MAX_CHARS);
  }
};

struct TextChanged {
  NET_MESSAGE(TextChanged, TEXT_CHANGED, TO_CLIENT);
  std::uint32_t id = 0;
  std::uint32_t text = 0;
  std::string value;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, id, 1, MAX_NETWORK_ID);
    NET_INT(io, text, 0, MAX_TEXTS_PER_TEMPLATE - 1);
    NET_TEXT(io, value, PROPERTY_MAX_BYTES, PROPERTY_MAX_CHARS);
  }
};

// The session is over for this peer (its host left, the server stops); a disconnect follows.
struct Shutdown {
  NET_MESSAGE(Shutdown, SHUTDOWN, TO_CLIENT);
  ShutdownReason reason = ShutdownReason::OK;
  template <class IO>
  void Fields(IO& io) {
    io.Enum(reason, SHUTDOWN_REASON_LAST, "reason");
  }
};

// How many players wait in open, visible sessions of the lobby that carry these properties
// (a session may carry more); answered by WaitingCount.
struct QueryWaiting {
  NET_MESSAGE(QueryWaiting, QUERY_WAITING, TO_SERVER);
  std::string lobby;
  PropertySet properties;
  template <class IO>
  void Fields(IO& io) {
    NET_TEXT(io, lobby, NAME_MAX_BYTES, NAME_MAX_BYTES);
    properties.Fields(io);
  }
};

struct WaitingCount {
  NET_MESSAGE(WaitingCount, WAITING_COUNT, TO_CLIENT);
  std::uint32_t count = 0;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, count, 0, std::numeric_limits<std::uint32_t>::max());
  }
};

// One request was refused; the peer stays connected.
struct Notice {
  NET_MESSAGE(Notice, NOTICE, TO_CLIENT);
  NoticeCode code = NoticeCode::NOT_IN_SESSION;
  std::string detail;
  template <class IO>
  void Fields(IO& io) {
    io.Enum(code, NOTICE_CODE_LAST, "code");
    NET_TEXT(io, detail, DETAIL_MAX_BYTES, DETAIL_MAX_BYTES);
  }
};

// The answer to a StartGame whose seat is in a session another server runs: connect to that
// server and send the same start with this ticket, which holds the seat for a few seconds. The
// server disconnects right after.
struct Redirect {
  NET_MESSAGE(Redirect, REDIRECT, TO_CLIENT);
  std::string host;
  std::uint32_t port = 0;
  std::string ticket;
  template <class IO>
  void Fields(IO& io) {
    NET_TEXT(io, host, NAME_MAX_BYTES, NAME_MAX_BYTES);
    NET_INT(io, port, 1, 65535);
    NET_TEXT(io, ticket, TICKET_MAX_BYTES, TICKET_MAX_BYTES);
  }
};

// The start is served on another port of the same server, where the session it joins (or the
// one it creates) lives: the runner connects there and starts again, with the ticket when there
// is one (the seat it holds there). Only before a start result.
struct Move {
  NET_MESSAGE(Move, MOVE, TO_CLIENT);
  std::uint32_t port = 0;
  std::string ticket;
  template <class IO>
  void Fields(IO& io) {
    NET_INT(io, port, 1, 65535);
    NET_TEXT(io, ticket, TICKET_MAX_BYTES, TICKET_MAX_BYTES);
  }
};

#undef NET_MESSAGE

// In MessageType order, so a type's value is its index + 1.
using Message = std::variant<Hello, Welcome, Refused, StartGame, StartResult, PlayerJoined,
                             PlayerLeft, SetSessionFlags, SessionFlags, Spawn, Spawned, Despawn,
                             Despawned, Rpc, RpcDelivered, SetText, TextChanged, Shutdown,
                             QueryWaiting, WaitingCount, Notice, Redirect, Move>;

std::vector<std::uint8_t> Encode(const Message& message);

struct DecodeResult {
  std::optional<Message> message;
  std::string error;  // why the packet was refused, for the one log line
};

// Decodes one packet meant to travel in `direction`.
DecodeResult Decode(const std::uint8_t* data, std::size_t size, Direction direction);

const char* MessageName(const Message& message);

// The relay's own path for what it carries most: a remote call read in place (its text a view
// into `data`), with the checks and the error Decode would give; and the delivery encoded into
// `out`, whose storage is reused, as the same bytes Encode makes.
bool DecodeRpc(const std::uint8_t* data, std::size_t size, RpcView& out, std::string& error);
void EncodeInto(const RpcDeliveredView& message, std::vector<std::uint8_t>& out);

}  // namespace net
