/*
 * Turns the two reason enums into constant names for logs. Each overload is a plain switch that
 * returns a string literal, so callers get a pointer that stays valid for the whole run and must
 * not be freed.
 */
#include "net/reasons.h"

namespace net {

// The switch has no default, so a compiler that checks enum switches can point out a reason added
// without its name here.
const char* ToString(ShutdownReason reason) {
  switch (reason) {
    case ShutdownReason::OK:
      return "OK";
    case ShutdownReason::ERROR:
      return "ERROR";
    case ShutdownReason::SERVER_FULL:
      return "SERVER_FULL";
    case ShutdownReason::MAX_SESSIONS:
      return "MAX_SESSIONS";
    case ShutdownReason::INCOMPATIBLE_VERSION:
      return "INCOMPATIBLE_VERSION";
    case ShutdownReason::CONNECT_FAILED:
      return "CONNECT_FAILED";
    case ShutdownReason::CONNECTION_LOST:
      return "CONNECTION_LOST";
    case ShutdownReason::HOST_LEFT:
      return "HOST_LEFT";
    case ShutdownReason::SERVER_STOPPING:
      return "SERVER_STOPPING";
    case ShutdownReason::PROTOCOL_ERROR:
      return "PROTOCOL_ERROR";
    case ShutdownReason::RATE_LIMITED:
      return "RATE_LIMITED";
    case ShutdownReason::IDLE_TIMEOUT:
      return "IDLE_TIMEOUT";
    case ShutdownReason::INVALID_ARGUMENTS:
      return "INVALID_ARGUMENTS";
    case ShutdownReason::GAME_IS_FULL:
      return "GAME_IS_FULL";
  }
  // Reached by a value outside the enumerators, such as 14 cast to the type when GAME_IS_FULL is
  // 13.
  return "UNKNOWN";
}

// RATE_LIMITED gives the same text as in the ShutdownReason overload, so the name alone does not
// tell which enum it came from.
const char* ToString(NoticeCode code) {
  switch (code) {
    case NoticeCode::NOT_IN_SESSION:
      return "NOT_IN_SESSION";
    case NoticeCode::ALREADY_IN_SESSION:
      return "ALREADY_IN_SESSION";
    case NoticeCode::NOT_HOST:
      return "NOT_HOST";
    case NoticeCode::UNKNOWN_OBJECT:
      return "UNKNOWN_OBJECT";
    case NoticeCode::DUPLICATE_OBJECT:
      return "DUPLICATE_OBJECT";
    case NoticeCode::TOO_MANY_OBJECTS:
      return "TOO_MANY_OBJECTS";
    case NoticeCode::UNKNOWN_RPC:
      return "UNKNOWN_RPC";
    case NoticeCode::NOT_AUTHORIZED:
      return "NOT_AUTHORIZED";
    case NoticeCode::UNKNOWN_PROPERTY:
      return "UNKNOWN_PROPERTY";
    case NoticeCode::RATE_LIMITED:
      return "RATE_LIMITED";
    case NoticeCode::UNKNOWN_PLAYER:
      return "UNKNOWN_PLAYER";
    case NoticeCode::INVALID_TEXT:
      return "INVALID_TEXT";
  }
  return "UNKNOWN";
}

}  // namespace net
