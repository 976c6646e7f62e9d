// The server's sessions: matchmaking, joins and leaves, objects, remote calls and texts.
#include <algorithm>
#include <cstdio>

#include <spdlog/spdlog.h>

#include "server/log.h"
#include "server/printable.h"
#include "server/server.h"

namespace server {

namespace {

// The request's properties as a map; empty, or what is wrong with a broken request.
std::string ToProperties(const net::PropertySet& set, net::SessionProperties& out) {
  // Ints and texts land in one map, so a key found in both lists is as much a duplicate as one
  // given twice in the same list. On a duplicate the map is left half filled, so it may be used
  // only when the returned string is empty.
  for (const auto& p : set.ints) {
    if (!out.emplace(p.key, p.value).second)
      return "the session property key " + p.key + " given twice";
  }
  for (const auto& p : set.texts) {
    if (!out.emplace(p.key, p.value).second)
      return "the session property key " + p.key + " given twice";
  }
  // Counted after the merge, so the limit covers ints and texts together.
  if (out.size() > net::MAX_SESSION_PROPERTIES) {
    return std::to_string(out.size()) + " session properties, over the " +
           std::to_string(net::MAX_SESSION_PROPERTIES) + " allowed";
  }
  return {};
}

}  // namespace

// Null when the peer's number matches no session on this loop, as with 0, the value of a peer in
// no session. The pointer leads into sessions_ and is dead once EndSession has erased the entry.
Session* Server::SessionOf(Peer& peer) {
  auto it = sessions_.find(peer.session);
  return it == sessions_.end() ? nullptr : &it->second;
}

// Gives the peer a seat in a session, found or created, or tells it why not. A ticket is tried
// first, then the limits are booked, then the directory is asked and its outcome decides: join
// here, move to another loop, redirect to another server, create, or refuse.
void Server::StartGame(Peer& peer, const net::StartGame& start) {
  if (peer.session != 0) {
    return Refuse(peer, net::NoticeCode::ALREADY_IN_SESSION, "one session per connection");
  }
  // A copy, since the seat ticket is cut out of the properties below.
  net::StartGame request = start;
  // The account's claim on its seat goes to the seat watcher, never into the listing.
  std::string seatClaim;
  // Done before ToProperties, so the seat ticket neither counts towards the property limit nor
  // takes part in matching.
  std::erase_if(request.properties.texts, [&](const net::TextProperty& property) {
    if (property.key != net::SEAT_TICKET_PROPERTY) return false;
    seatClaim = property.value;
    return true;
  });
  net::SessionProperties properties;
  if (const std::string wrong = ToProperties(request.properties, properties); !wrong.empty()) {
    return Breach(peer, wrong);
  }
  // Ends a start that got no seat: logged, counted by reason, answered with a result whose reason
  // is set, and the peer let go. The answer is sent before LetGo, and callers return right after
  // it.
  const auto fail = [&](net::ShutdownReason reason, const std::string& why) {
    LogEvent(
        spdlog::level::info, "refused",
        {{"peer", peer.address}, {"reason", net::ToString(reason)}, {"detail", Printable(why)}});
    metrics_.Refused(reason);
    net::StartResult result;
    result.reason = reason;
    Send(peer.peer, result);
    peer.leaving = true;
    LetGo(peer.peer);
  };
  // Refused before anything is counted, so there is no place to give back.
  if (draining_) return fail(net::ShutdownReason::SERVER_STOPPING, "draining: no new sessions");
  if (!request.ticket.empty()) {
    // Tried before the session limits are touched, because the ticket stands for a seat in a
    // session that already exists: a full server can still take this player.
    if (const auto id = matchmaker_.Redeem(request.ticket); id && TakeSeat(peer, *id, seatClaim))
      return;
    // The seat was held too long or its session is gone: this start goes on as any other.
  }
  // The start takes its place under both session limits before the directory is asked, and
  // gives it back unless it created its session: starts on several loops at once cannot pass a
  // limit together, as a check read first and counted later would let them.
  const bool serverFull = shared_.sessions.fetch_add(1) >= options_.maxSessions;
  bool addressFull = false;
  {
    std::lock_guard lock(shared_.addressesMutex);
    // A new address starts from an entry made here. The count goes up even when the address is
    // full, and SessionPlace takes it off again. The lock ends with this block, as the destructor
    // of SessionPlace takes the same mutex.
    addressFull = addresses_[peer.host].sessions++ >= options_.maxSessionsPerAddress;
  }
  bool created = false;
  // Its destructor runs at whichever return ends this start and looks at created, which only the
  // CREATED case sets. A start that joins, moves on or fails therefore holds no place afterwards.
  const SessionPlace place(*this, peer.host, created);
  SeatRequest seat;
  seat.lobby = request.lobby;
  seat.byName = !request.sessionName.empty();
  // The directory gets a name in either case, and byName tells it whether the player asked for
  // that name or it was made up for a session that may be created.
  seat.name = seat.byName ? request.sessionName : MakeSessionName();
  seat.properties = properties;
  seat.capacity = request.playerCount;
  // A full server or address does not refuse the start yet: it may still join a session that
  // exists, and is turned away only if there is none.
  const bool mayCreate = !serverFull && !addressFull;
  // The first of several loops creates no session itself before its turn comes: a start with
  // nothing to join goes on to the next loop in turn, which asks again and creates it there.
  const bool passesOn = index_ == 0 && shared_.loops.size() > 1;
  seat.mayCreate = mayCreate && !passesOn;
  const bool webSocket = webSockets_ && webSockets_->Owns(peer.peer);
  // Reads seat by reference, so the later change of seat.mayCreate counts when this is called
  // again.
  const auto claimSeat = [&] {
    SeatClaim claim = matchmaker_.Claim(seat, webSocket, index_);
    // A seat the directory gives in a session of this server that no loop runs: that listing
    // is wrong, it goes, and the directory is asked again.
    for (int again = 0;
         claim.outcome == SeatClaim::Outcome::JOINED && !matchmaker_.HomeOf(claim.id) && again < 3;
         ++again) {
      // At most three listings are withdrawn, for four claims in all. If the fourth is still
      // homeless, TakeSeat returns false for it and the start fails at the end of StartGame.
      matchmaker_.Withdraw(claim.id);
      claim = matchmaker_.Claim(seat, webSocket, index_);
    }
    return claim;
  };
  SeatClaim claim = claimSeat();
  // True only when nothing was found and creation was held back by passesOn alone, not by a limit.
  if (claim.outcome == SeatClaim::Outcome::NONE && mayCreate && !seat.mayCreate) {
    // When the turn falls on this loop there is nowhere to move to, so it asks once more, now
    // allowed to create. The second claim may also find a session listed since the first.
    if (const std::size_t home = NextHome(); home != index_) return MoveTo(peer, home, {});
    seat.mayCreate = true;
    claim = claimSeat();
  }
  switch (claim.outcome) {
    case SeatClaim::Outcome::JOINED:
      if (TakeSeat(peer, claim.id, seatClaim)) return;
      break;
    case SeatClaim::Outcome::ELSEWHERE: {
      // The last colon splits host from port, so an IPv6 address keeps its own: "[::1]:7000" gives
      // "[::1]" and 7000. No colon, an empty host or a port that stoul cannot read leaves the
      // switch for the failure at the end.
      const std::size_t colon = claim.address.rfind(':');
      net::Redirect redirect;
      redirect.ticket = claim.ticket;
      if (colon == std::string::npos || colon == 0) break;
      redirect.host = claim.address.substr(0, colon);
      try {
        redirect.port = static_cast<std::uint32_t>(std::stoul(claim.address.substr(colon + 1)));
      } catch (const std::exception&) {
        break;
      }
      LogEvent(spdlog::level::info, "session elsewhere",
               {{"session", std::to_string(claim.id)},
                {"server", Printable(claim.address)},
                {"peer", peer.address}});
      // The ticket in the redirect holds the seat at the other server, where Redeem turns it back
      // into the session.
      Send(peer.peer, redirect);
      ++metrics_.redirects;
      peer.leaving = true;
      LetGo(peer.peer);
      return;
    }
    case SeatClaim::Outcome::FULL:
      return fail(net::ShutdownReason::GAME_IS_FULL, "session " + claim.name + " is full");
    case SeatClaim::Outcome::NONE:
      // When both limits are reached, the server's is the one named.
      if (serverFull) {
        return fail(net::ShutdownReason::MAX_SESSIONS, "the server holds its maximum of sessions");
      }
      // The client gets the same MAX_SESSIONS as for a full server. This extra count and the
      // detail in the log are what tell the two apart.
      metrics_.Refused(AddressLimit::SESSIONS);
      return fail(
          net::ShutdownReason::MAX_SESSIONS,
          "this address hosts its " + std::to_string(options_.maxSessionsPerAddress) + " sessions");
    case SeatClaim::Outcome::UNAVAILABLE:
      return fail(net::ShutdownReason::ERROR, "the matchmaking directory does not answer");
    case SeatClaim::Outcome::CREATED: {
      Session* session = CreateSession(claim.id, seat);
      // EndSession takes the session off this address's count, and by then the host's peer may be
      // gone, so the address is kept with the session.
      session->hostAddress = peer.host;
      // From here the places under both limits belong to the session, and EndSession gives them
      // back.
      created = true;
      ++metrics_.sessionsCreated;
      // The name of a friend's room is what lets others in: the log gives the number alone.
      LogFields fields = {{"session", std::to_string(session->listing.id)},
                          {"lobby", Printable(request.lobby)},
                          {"capacity", std::to_string(request.playerCount)},
                          {"room", request.sessionName.empty() ? "no" : "yes"},
                          {"peer", peer.address}};
      if (shared_.loops.size() > 1) fields.emplace_back("loop", std::to_string(index_));
      LogEvent(spdlog::level::info, "session created", fields);
      // Join comes first: Seated finds the session and the player number through the peer, which
      // Join fills in.
      Join(peer, *session);
      return Seated(peer, seatClaim);
    }
  }
  // Reached when a joined session turned out to have no loop that runs it, or when the other
  // server's address could not be split.
  fail(net::ShutdownReason::ERROR, "no way to the seat the matchmaking directory gave");
}

// Puts the peer into a seat the directory has already claimed for it: joined at once if the
// session is on this loop, moved with a fresh ticket if it is on another. False when neither
// holds, and the peer is then untouched and the caller still has to answer it.
bool Server::TakeSeat(Peer& peer, SessionId id, const std::string& seatClaim) {
  if (auto it = sessions_.find(id); it != sessions_.end()) {
    Join(peer, it->second);
    Seated(peer, seatClaim);
    return true;
  }
  const std::optional<std::size_t> home = matchmaker_.HomeOf(id);
  // A home on this loop is no use here either, as the lookup above has just shown that the session
  // is not in sessions_.
  if (!home || *home == index_) return false;
  // Hold runs before MoveTo, being its argument, so the ticket is already known when the other
  // loop gets the peer. If the player does not come, ExpireHolds frees the seat.
  MoveTo(peer, *home, matchmaker_.Hold(id, now_));
  return true;
}

// Passes the seat ticket on with the session's identity and the player number, once the peer is
// seated. Players who brought no ticket are not reported.
void Server::Seated(Peer& peer, const std::string& ticket) {
  const Session* session = SessionOf(peer);
  if (seatWatcher_ && session != nullptr && !ticket.empty())
    seatWatcher_(session->identity, peer.player, ticket);
}

// Sixteen hex digits and the closing zero fill the 17 bytes. The multiplier is odd, so modulo 2^64
// different counters give different products, and the XOR with a fixed salt keeps them different:
// names repeat only if the counter wraps. Counter 1 with salt 0 gives "9e3779b97f4a7c15".
std::string Server::MakeSessionName() {
  char name[17];
  std::snprintf(name, sizeof name, "%016llx",
                static_cast<unsigned long long>((nextName_++ * 0x9E3779B97F4A7C15ull) ^ nameSalt_));
  return name;
}

// Undoes the two increments of StartGame unless the session was created. ForgetAddress is called
// under the lock, after the count has gone down.
Server::SessionPlace::~SessionPlace() {
  if (created_) return;
  --server_.shared_.sessions;
  std::lock_guard lock(server_.shared_.addressesMutex);
  --server_.addresses_[host_].sessions;
  server_.ForgetAddress(host_);
}

// Fills the session from the seat request but seats nobody. The id must be new to sessions_, or an
// existing session would be overwritten.
Session* Server::CreateSession(SessionId id, const SeatRequest& request) {
  Self().sessions = sessions_.size() + 1;
  Session& session = sessions_[id];
  session.listing.id = id;
  // The mark of this run and the directory's id, joined by a dash: mark "r5" and id 12 give
  // "r5-12".
  session.identity = shared_.runMark + "-" + std::to_string(id);
  session.listing.name = request.name;
  session.listing.lobby = request.lobby;
  session.listing.properties = request.properties;
  session.listing.capacity = request.capacity;
  // The host is whoever joins first: nextPlayer is 1 here and Join hands out that number next. The
  // creator must therefore be joined before anybody else.
  session.host = session.nextPlayer;
  session.created = std::chrono::steady_clock::now();
  return &session;
}

// Seats the peer, sends it the whole state of the session and then announces it. Player numbers
// only go up and are not given again after a leave, and they start at 1, which leaves 0 free to
// mean nobody.
void Server::Join(Peer& peer, Session& session) {
  const std::int32_t player = session.nextPlayer++;
  session.seats.push_back({player, peer.peer});
  peer.session = session.listing.id;
  peer.player = player;
  session.listing.players = static_cast<std::uint32_t>(session.seats.size());
  // A match is made once, when the seats of a session for two or more first all fill.
  if (!session.matched && session.listing.capacity >= 2 && !session.listing.HasSeat()) {
    session.matched = true;
    ++metrics_.matchesMade;
    metrics_.timeToMatch.Observe(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - session.created).count());
  }
  LogEvent(spdlog::level::info, "session joined",
           {{"session", std::to_string(session.listing.id)},
            {"player", std::to_string(player)},
            {"players",
             std::to_string(session.seats.size()) + "/" + std::to_string(session.listing.capacity)},
            {"peer", peer.address}});

  net::StartResult result;
  result.ok = true;
  result.sessionName = session.listing.name;
  result.sessionId = session.identity;
  result.localPlayer = player;
  result.hostPlayer = session.host;
  // The new player is already in seats, so the list it gets includes itself.
  for (const Seat& seat : session.seats) result.players.push_back(seat.player);
  result.open = session.listing.open;
  result.visible = session.listing.visible;
  Send(peer.peer, result);
  // A late joiner gets what exists: every object, then every text that has a value.
  for (net::NetworkId id : session.spawnOrder) {
    const ObjectState& object = session.objects.at(id);
    Send(peer.peer, net::Spawned{object.info, object.stateAuthority});
    for (std::size_t i = 0; i < object.texts.size(); ++i) {
      // Empty is the state a text starts in, so one never set, or set back to empty, needs no
      // message.
      if (!object.texts[i].empty()) {
        Send(peer.peer, net::TextChanged{id, static_cast<std::uint32_t>(i), object.texts[i]});
      }
    }
  }
  // With 0 nobody is left out: the new player hears of itself too, after its start result and the
  // objects.
  Broadcast(session, net::PlayerJoined{player}, 0);
}

void Server::KeepListings() {
  // Lost while the directory was away: listed again as this loop has them now. One that ended
  // since its refresh is gone from here and stays unlisted.
  for (SessionId id : keeper_.TakeMissing()) {
    if (auto it = sessions_.find(id); it != sessions_.end())
      matchmaker_.Restore(it->second.listing);
  }
  // Only the ids are published. The full listing is read from sessions_ just for those reported
  // missing.
  std::vector<SessionId> own;
  own.reserve(sessions_.size());
  for (const auto& [id, session] : sessions_) own.push_back(id);
  keeper_.Publish(std::move(own));
}

// Takes the peer out of its session; when it was the host, the session ends for everybody. The
// peer's session number is cleared first, so a second call finds nothing to do.
void Server::Leave(Peer& peer) {
  Session* session = SessionOf(peer);
  peer.session = 0;
  if (!session) return;
  const std::int32_t player = peer.player;
  // Removed before any message goes out, so the one who leaves gets neither PlayerLeft nor
  // Shutdown.
  std::erase_if(session->seats, [&](const Seat& seat) { return seat.player == player; });
  session->listing.players = static_cast<std::uint32_t>(session->seats.size());
  // Must return here, since EndSession destroys the session. No single seat is released, as the
  // whole listing is withdrawn.
  if (player == session->host) return EndSession(*session, net::ShutdownReason::HOST_LEFT);
  LogEvent(spdlog::level::info, "session left",
           {{"session", std::to_string(session->listing.id)},
            {"player", std::to_string(player)},
            {"peer", peer.address}});
  Broadcast(*session, net::PlayerLeft{player}, 0);
  matchmaker_.Release(session->listing.id);  // the seat is free again at once
}

// Closes the session for those still seated and gives back what it held: its listing and its
// places under the server and address limits. The reference passed in is dead afterwards.
void Server::EndSession(Session& session, net::ShutdownReason reason) {
  const auto lasted = std::chrono::steady_clock::now() - session.created;
  LogEvent(spdlog::level::info, "session ended",
           {{"session", std::to_string(session.listing.id)},
            {"reason", net::ToString(reason)},
            {"players", std::to_string(session.seats.size())},
            {"seconds",
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(lasted).count())}});
  metrics_.sessionLength.Observe(std::chrono::duration<double>(lasted).count());
  // Comes before the players are let go, so the directory gives no more seats in a session that is
  // ending. The seats held for players moving here go with it.
  matchmaker_.Withdraw(session.listing.id);
  for (const Seat& seat : session.seats) {
    auto it = peers_.find(seat.peer);
    if (it == peers_.end()) continue;
    Peer& other = it->second;
    // Cleared before LetGo, so a later Leave for this peer finds no session and does not touch the
    // seats or end the session again.
    other.session = 0;
    Send(seat.peer, net::Shutdown{reason});
    other.leaving = true;
    LetGo(seat.peer);
  }
  const SessionId id = session.listing.id;  // a copy: the erase destroys the session
  const std::uint32_t hostAddress = session.hostAddress;
  sessions_.erase(id);
  --shared_.sessions;
  Self().sessions = sessions_.size();
  std::lock_guard lock(shared_.addressesMutex);
  --addresses_[hostAddress].sessions;
  ForgetAddress(hostAddress);
}

// Sends to the seated players but one. A non-zero except marks a message that a player caused, and
// Relayed is then called per copy: three seats with the sender left out make two sends and two
// calls.
void Server::Broadcast(Session& session, const net::Message& message, std::int32_t except) {
  for (const Seat& seat : session.seats) {
    if (seat.player == except) continue;
    Send(seat.peer, message);
    if (except != 0) Relayed();
  }
}

// Needs a peer that is in a session on this loop, as do Spawn, Despawn, Rpc and SetText: the
// result of SessionOf is used without a check.
void Server::SetFlags(Peer& peer, const net::SetSessionFlags& flags) {
  Session& session = *SessionOf(peer);
  if (peer.player != session.host) {
    return Refuse(peer, net::NoticeCode::NOT_HOST, "only the host opens or hides the session");
  }
  session.listing.open = flags.open;
  session.listing.visible = flags.visible;
  // The directory gets the new flags from the listing, so both are set there first. Late joiners
  // read them from the same listing in Join.
  matchmaker_.UpdateFlags(session.listing);
  Broadcast(session, net::SessionFlags{flags.open, flags.visible}, peer.player);
}

// The checks come before the first change, so a refused spawn leaves the session as it was.
void Server::Spawn(Peer& peer, const net::Spawn& spawn) {
  Session& session = *SessionOf(peer);
  const net::ObjectInfo& info = spawn.object;
  if (peer.player != session.host) {
    return Refuse(peer, net::NoticeCode::NOT_HOST, "only the host spawns");
  }
  if (session.objects.count(info.id) != 0) {
    return Refuse(peer, net::NoticeCode::DUPLICATE_OBJECT, "object " + std::to_string(info.id));
  }
  if (session.objects.size() >= net::MAX_OBJECTS_PER_SESSION) {
    return Refuse(peer, net::NoticeCode::TOO_MANY_OBJECTS, "the session's objects are many");
  }
  // An input authority of 0 means that no player has it, so only other numbers must be in the
  // session.
  if (info.inputAuthority != 0 && !session.Has(info.inputAuthority)) {
    return Refuse(peer, net::NoticeCode::UNKNOWN_PLAYER,
                  "player " + std::to_string(info.inputAuthority) + " is not in the session");
  }
  ObjectState& object = session.objects[info.id];
  object.info = info;
  object.stateAuthority = session.host;
  // One empty slot per declared text. This fixes the size that SetText checks its index against.
  object.texts.assign(info.texts.size(), std::string());
  session.spawnOrder.push_back(info.id);
  Broadcast(session, net::Spawned{info, session.host}, peer.player);
}

void Server::Despawn(Peer& peer, const net::Despawn& despawn) {
  Session& session = *SessionOf(peer);
  if (peer.player != session.host) {
    return Refuse(peer, net::NoticeCode::NOT_HOST, "only the host despawns");
  }
  // The erase is also the check: it removes nothing, and returns 0, when the id is unknown.
  if (session.objects.erase(despawn.id) == 0) {
    return Refuse(peer, net::NoticeCode::UNKNOWN_OBJECT, "object " + std::to_string(despawn.id));
  }
  std::erase(session.spawnOrder, despawn.id);
  Broadcast(session, net::Despawned{despawn.id}, peer.player);
}

// Relays a call on an object to the players whose roles the call's declaration targets, provided
// the sender has a role among its sources.
void Server::Rpc(Peer& peer, const net::RpcView& rpc) {
  Session& session = *SessionOf(peer);
  auto it = session.objects.find(rpc.id);
  if (it == session.objects.end()) {
    return Refuse(peer, net::NoticeCode::UNKNOWN_OBJECT, "object " + std::to_string(rpc.id));
  }
  const ObjectState& object = it->second;
  if (rpc.rpc >= object.info.rpcs.size()) {
    return Refuse(peer, net::NoticeCode::UNKNOWN_RPC, "call " + std::to_string(rpc.rpc));
  }
  const net::RpcDecl& decl = object.info.rpcs[rpc.rpc];
  // The roles come from the server's own record of the object, never from the sender.
  if ((decl.sources & object.RolesOf(peer.player)) == 0) {
    return Refuse(peer, net::NoticeCode::NOT_AUTHORIZED,
                  decl.name + " may not be sent by player " + std::to_string(peer.player));
  }
  if (watcher_) watcher_(session.identity, peer.player, rpc.text);
  // Encoded once into a buffer kept between calls, because the receivers get the same bytes.
  net::EncodeInto(net::RpcDeliveredView{rpc.id, rpc.rpc, peer.player, rpc.text}, relayed_);
  for (const Seat& seat : session.seats) {
    // The sender does not get its own call back, even when its role is among the targets.
    if (seat.player == peer.player || (decl.targets & object.RolesOf(seat.player)) == 0) continue;
    Send(seat.peer, relayed_);
    Relayed();
  }
}

void Server::SetText(Peer& peer, const net::SetText& text) {
  Session& session = *SessionOf(peer);
  auto it = session.objects.find(text.id);
  if (it == session.objects.end()) {
    return Refuse(peer, net::NoticeCode::UNKNOWN_OBJECT, "object " + std::to_string(text.id));
  }
  ObjectState& object = it->second;
  if (peer.player != object.stateAuthority) {
    return Refuse(peer, net::NoticeCode::NOT_AUTHORIZED, "only the state authority sets texts");
  }
  if (text.text >= object.texts.size()) {
    return Refuse(peer, net::NoticeCode::UNKNOWN_PROPERTY, "text " + std::to_string(text.text));
  }
  // Kept as well as sent on: Join replays the stored value to those who come later.
  object.texts[text.text] = text.value;
  Broadcast(session, net::TextChanged{text.id, text.text, text.value}, peer.player);
}

// Takes no seat and needs no session. The properties go through the same check as in StartGame,
// and a broken set is a breach here too.
void Server::QueryWaiting(Peer& peer, const net::QueryWaiting& query) {
  net::SessionProperties properties;
  if (const std::string wrong = ToProperties(query.properties, properties); !wrong.empty()) {
    return Breach(peer, wrong);
  }
  Send(peer.peer, net::WaitingCount{matchmaker_.CountWaiting(query.lobby, properties)});
}

}  // namespace server
