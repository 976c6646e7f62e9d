#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/types.h"
#include "server/matchmaker.h"

namespace server {

// A networked object as the server keeps it for replay to late joiners.
// A peer as the server names it, whatever carries it: its ENet peer or its WebSocket connection.
using PeerKey = const void*;

struct ObjectState {
  net::ObjectInfo info;
  std::int32_t stateAuthority = 0;
  std::vector<std::string> texts;  // one per declared text, empty until set

  std::uint8_t RolesOf(std::int32_t player) const {
    std::uint8_t roles = 0;
    if (player == stateAuthority) roles |= net::RoleBits(net::Role::STATE_AUTHORITY);
    if (info.inputAuthority != 0 && player == info.inputAuthority) {
      roles |= net::RoleBits(net::Role::INPUT_AUTHORITY);
    }
    return roles != 0 ? roles : net::RoleBits(net::Role::PROXIES);
  }
};

struct Seat {
  std::int32_t player = 0;
  PeerKey peer = nullptr;
};

// One session this server runs. Its first seat is its host; it ends when the host leaves.
struct Session {
  SessionListing listing;
  std::string identity;  // never another session's, in this run or any other (RelayShared)
  std::int32_t host = 0;
  std::uint32_t hostAddress = 0;  // the IP address its host connected from
  std::chrono::steady_clock::time_point created;
  bool matched = false;  // its seats have all been taken once
  std::int32_t nextPlayer = 1;
  std::vector<Seat> seats;  // in order of joining
  std::map<net::NetworkId, ObjectState> objects;
  std::vector<net::NetworkId> spawnOrder;

  bool Has(std::int32_t player) const {
    for (const Seat& seat : seats) {
      if (seat.player == player) return true;
    }
    return false;
  }
};

}  // namespace server
