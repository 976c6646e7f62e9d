#pragma once

#include <cstdint>

namespace net {

// Why a runner stopped, or why the server refused to start it. Sent on the wire: append only.
enum class ShutdownReason : std::uint8_t {
  OK = 0,                // the application shut the runner down
  ERROR,                 // an unexpected local failure
  SERVER_FULL,           // the server holds its maximum of peers
  MAX_SESSIONS,          // the server holds its maximum of sessions
  INCOMPATIBLE_VERSION,  // the server speaks another protocol version
  CONNECT_FAILED,        // no answer from the server
  CONNECTION_LOST,       // the link dropped or timed out
  HOST_LEFT,             // the session ended because its host left
  SERVER_STOPPING,       // the server is shutting down
  PROTOCOL_ERROR,        // this peer sent something the protocol forbids
  RATE_LIMITED,          // this peer sent more than the server allows
  IDLE_TIMEOUT,          // this peer said nothing for too long
  INVALID_ARGUMENTS,     // the start arguments were refused
  GAME_IS_FULL,          // the named session has no free seat
};
inline constexpr ShutdownReason SHUTDOWN_REASON_LAST = ShutdownReason::GAME_IS_FULL;

// The reason's name in upper case, as logs and metrics show it.
const char* ToString(ShutdownReason reason);

// Why the server refused one request of a peer that stays connected. Sent on the wire.
enum class NoticeCode : std::uint8_t {
  NOT_IN_SESSION = 0,  // the peer has no session yet
  ALREADY_IN_SESSION,  // a second start on the same connection
  NOT_HOST,            // a host-only request from another peer
  UNKNOWN_OBJECT,      // no networked object with that number
  DUPLICATE_OBJECT,    // the number is taken in this session
  TOO_MANY_OBJECTS,    // the session holds its maximum of objects
  UNKNOWN_RPC,         // the object's template declares no such call
  NOT_AUTHORIZED,      // the sender lacks the call's source role
  UNKNOWN_PROPERTY,    // the object's template declares no such property
  RATE_LIMITED,        // over the per-peer message rate; the message was dropped
  UNKNOWN_PLAYER,      // the input authority names no player of the session
  INVALID_TEXT,        // a call's text over its limit or not UTF-8 (refused before sending)
};
inline constexpr NoticeCode NOTICE_CODE_LAST = NoticeCode::INVALID_TEXT;

const char* ToString(NoticeCode code);

}  // namespace net
