#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace net {

// A player of one session, numbered by the server from 1 in the order of joining; 0 is none.
struct PlayerRef {
  std::int32_t id = 0;

  bool IsValid() const { return id > 0; }
  std::string ToString() const { return "[Player:" + std::to_string(id) + "]"; }
  friend bool operator==(PlayerRef, PlayerRef) = default;
  friend auto operator<=>(PlayerRef, PlayerRef) = default;
};

// The server's number for a networked object, chosen by the host that spawns it (1 and up).
using NetworkId = std::uint32_t;

// Roles a peer holds over a networked object, as bits: a remote call names the roles that may
// send it and the roles it is delivered to. The host holds the state authority of every object;
// "proxies" are the peers that hold neither authority.
enum class Role : std::uint8_t {
  STATE_AUTHORITY = 1,
  INPUT_AUTHORITY = 2,
  PROXIES = 4,
  ALL = 7,
};
constexpr std::uint8_t RoleBits(Role role) {
  return static_cast<std::uint8_t>(role);
}

// Session properties that matchmaking compares: integers and short texts by text key.
using SessionProperty = std::variant<std::int32_t, std::string>;
using SessionProperties = std::map<std::string, SessionProperty>;

}  // namespace net
