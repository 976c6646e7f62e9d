/*
 * Drives one peer's link to a session server as a state machine that advances when the caller
 * calls Poll(). StartGame() or ProbeWaiting() opens the link through Connect(); OnLinkUp() then
 * sends the hello with the start or the queries, and packets pass through HandlePacket() to
 * Handle(), which updates the session and tells the registered targets. A Move or Redirect
 * replaces the link and repeats the start elsewhere. These steps share state_, link_ and linkUp_,
 * which decide what messages and timeouts still count. Once a link was attempted, endings meet in
 * Finish(). Nothing returns to IDLE, so a runner serves one start or one probe.
 */
#include "net/session_runner.h"

#include <algorithm>
#include <utility>

#include "net/log.h"

namespace net {

namespace {

// Splits the properties by value type, since the wire keeps two lists: {"mode": 3, "map": "cave"}
// becomes one entry in ints and one in texts. Anything that is not an int32 is read as a string,
// so a new value type needs its own branch.
PropertySet ToWire(const SessionProperties& properties) {
  PropertySet set;
  for (const auto& [key, value] : properties) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
      set.ints.push_back({key, *number});
    } else {
      set.texts.push_back({key, std::get<std::string>(value)});
    }
  }
  return set;
}

// Servers that share a directory send a start on to the one holding its seat; a chain this
// long means they disagree, and the start gives up.
constexpr int MAX_REDIRECTS = 3;

}  // namespace

// The address is copied out of the template because Redirect and Move change it later. Members are
// initialised in declaration order, so template_ must stay declared before the two that read it.
SessionRunner::SessionRunner(RunnerTemplate runnerTemplate)
    : template_(std::move(runnerTemplate)),
      serverHost_(template_.serverHost),
      serverPort_(template_.serverPort) {}

// Does not go through Finish(): the objects are detached, but no OnShutdown is sent from here.
SessionRunner::~SessionRunner() {
  for (auto& [id, object] : objects_) object->Detach();
}

void SessionRunner::AddCallbacks(std::weak_ptr<SessionCallbacks> target) {
  targets_.push_back(std::move(target));
}

// Removes the first match only, so a target added twice must be removed twice. An expired entry
// locks to null and never equals a live target.
void SessionRunner::RemoveCallbacks(const std::shared_ptr<SessionCallbacks>& target) {
  auto it = std::find_if(targets_.begin(), targets_.end(),
                         [&](const auto& weak) { return weak.lock() == target; });
  if (it != targets_.end()) targets_.erase(it);
}

Pending<StartGameResult> SessionRunner::StartGame(const StartGameArgs& args) {
  Pending<StartGameResult> result;
  const auto fail = [&](ShutdownReason reason, const char* why) {
    Log(LogLevel::ERROR, std::string("SessionRunner.StartGame refused: ") + why);
    result.Complete({false, reason});
    return result;
  };
  // A refused start leaves state_ at IDLE, so the caller may correct the arguments and call again.
  if (state_ != State::IDLE) return fail(ShutdownReason::INVALID_ARGUMENTS, "already started");
  const auto wire = ToWire(args.sessionProperties);
  if (args.playerCount < 1 || args.playerCount > static_cast<int>(MAX_PLAYERS) ||
      args.sessionProperties.size() > MAX_SESSION_PROPERTIES ||
      wire.ints.size() > MAX_SESSION_PROPERTIES || wire.texts.size() > MAX_SESSION_PROPERTIES) {
    return fail(ShutdownReason::INVALID_ARGUMENTS, "player count or properties out of range");
  }
  args_ = args;
  // Stored before Connect(), because a connect that fails at once completes it through Finish().
  startResult_ = result;
  Connect();
  return result;
}

Pending<std::vector<std::uint32_t>> SessionRunner::ProbeWaiting(
    std::vector<SessionProperties> queries, const std::string& lobby) {
  Pending<std::vector<std::uint32_t>> result;
  const bool fits = std::all_of(queries.begin(), queries.end(), [](const auto& query) {
    return query.size() <= MAX_SESSION_PROPERTIES;
  });
  // An empty list is refused because the probe ends on its last answer, and with no query none
  // would come. The empty result marks failure; a finished probe holds one count per query.
  if (state_ != State::IDLE || queries.empty() || !fits) {
    Log(LogLevel::ERROR, "SessionRunner.ProbeWaiting refused: already started or no fit query");
    result.Complete({});
    return result;
  }
  probing_ = true;
  probes_ = std::move(queries);
  probeLobby_ = lobby;
  probeResult_ = result;
  Connect();
  return result;
}

// The deadline set here covers both linking and the wait for the answer, since OnLinkUp() does not
// renew it. When the transport refuses at once, the runner ends inside the calling method, so
// targets hear OnShutdown before StartGame() or ProbeWaiting() returns.
void SessionRunner::Connect() {
  link_ = MakeTransport();
  datagramsHeard_ = 0;
  if (!link_->Connect(serverHost_, serverPort_, template_.linkTimeout)) {
    Finish(ShutdownReason::CONNECT_FAILED);
    return;
  }
  state_ = State::CONNECTING;
  deadline_ = Clock::now() + template_.connectTimeout;
}

void SessionRunner::Send(const Message& message) {
  // Without a standing link the message is dropped silently, not kept for later.
  if (!link_ || !linkUp_) return;
  link_->Send(Encode(message));
}

void SessionRunner::Poll() {
  if (!link_) return;
  NotifyLocalChanges();
  // Drains what arrived; a callback may end the runner, which drops the link.
  while (link_) {
    std::optional<LinkEvent> event = link_->Next();
    if (!event) break;
    switch (event->kind) {
      case LinkEvent::Kind::CONNECTED:
        OnLinkUp();
        break;
      case LinkEvent::Kind::DISCONNECTED:
        OnLinkDown();
        break;
      case LinkEvent::Kind::RECEIVED:
        HandlePacket(event->packet.data(), event->packet.size());
        break;
    }
  }
  CheckDeadlines();
  if (link_) link_->Flush();
}

void SessionRunner::OnLinkUp() {
  linkUp_ = true;
  // Starts the silence clock of CheckDeadlines() at the moment the link stands.
  heardAt_ = Clock::now();
  state_ = State::STARTING;
  // The start or the queries follow the hello at once, without waiting for the Welcome.
  Send(Hello{});
  if (probing_) {
    for (const SessionProperties& properties : probes_) {
      QueryWaiting query;
      query.lobby = probeLobby_;
      query.properties = ToWire(properties);
      Send(query);
    }
    return;
  }
  // The net:: prefix is needed because the member function StartGame hides the message type of the
  // same name; net::Shutdown in Handle() needs it for the same reason.
  net::StartGame start;
  start.sessionName = args_.sessionName;
  start.lobby = args_.lobby;
  start.playerCount = static_cast<std::uint32_t>(args_.playerCount);
  start.properties = ToWire(args_.sessionProperties);
  start.ticket = ticket_;
  Send(start);
}

void SessionRunner::OnLinkDown() {
  const bool wasUp = linkUp_;
  linkUp_ = false;
  // A requested stop ends with the reason given to Shutdown() and is not reported as a lost
  // connection.
  if (state_ == State::SHUTTING_DOWN) {
    Finish(stopReason_);
    return;
  }
  // A Refused message leaves its reason in stopReason_ before the server disconnects, so that
  // reason wins over CONNECTION_LOST.
  const ShutdownReason reason =
      stopReason_ != ShutdownReason::OK ? stopReason_ : ShutdownReason::CONNECTION_LOST;
  if (wasUp) {
    Log(LogLevel::WARNING, std::string("SessionRunner disconnected: ") + ToString(reason));
    Notify([&](SessionCallbacks& t) { t.OnDisconnectedFromServer(*this, reason); });
  }
  if (!wasUp) NotifyConnectFailed(ShutdownReason::CONNECT_FAILED);
  Finish(wasUp ? reason : ShutdownReason::CONNECT_FAILED);
}

void SessionRunner::NotifyConnectFailed(ShutdownReason reason) {
  const std::string address = serverHost_ + ":" + std::to_string(serverPort_);
  Notify([&](SessionCallbacks& t) { t.OnConnectFailed(*this, address, reason); });
}

void SessionRunner::CheckDeadlines() {
  // Each side pings a silent other every half second: a link that brings not one datagram for
  // the link time-out has lost its server. ENet's own check waits for its growing
  // retransmissions, up to 30 s.
  if (linkUp_ && link_) {
    if (const std::optional<std::uint64_t> heard = link_->Heard()) {
      const auto now = Clock::now();
      // Heard() is compared as a running count: any change since the last poll means a datagram
      // came, and the clock restarts. When it gives no value, the silence check is skipped.
      if (*heard != datagramsHeard_) {
        datagramsHeard_ = *heard;
        heardAt_ = now;
      }
      if (now - heardAt_ > template_.linkTimeout) {
        Log(LogLevel::WARNING, "SessionRunner: nothing from the server for " +
                                   std::to_string(template_.linkTimeout.count()) + " ms");
        // linkUp_ is still true here, so OnLinkDown() treats this as the loss of a standing link
        // and not as a failed connect.
        link_.reset();
        OnLinkDown();
        return;
      }
    }
  }
  // A RUNNING session has no deadline; only the silence check above can time it out.
  if (state_ != State::CONNECTING && state_ != State::STARTING && state_ != State::SHUTTING_DOWN) {
    return;
  }
  if (Clock::now() < deadline_) return;
  if (state_ == State::SHUTTING_DOWN) {
    Finish(stopReason_);
  } else {
    Log(LogLevel::ERROR, "SessionRunner: no start result from the server in time");
    NotifyConnectFailed(ShutdownReason::CONNECT_FAILED);
    Finish(ShutdownReason::CONNECT_FAILED);
  }
}

void SessionRunner::HandlePacket(const std::uint8_t* data, std::size_t size) {
  DecodeResult decoded = Decode(data, size, Direction::TO_CLIENT);
  // One undecodable packet ends the runner, and Finish() drops the link without a graceful close.
  if (!decoded.message) {
    Log(LogLevel::ERROR, "SessionRunner: unreadable message from the server: " + decoded.error);
    Finish(ShutdownReason::PROTOCOL_ERROR);
    return;
  }
  Handle(*decoded.message);
}

void SessionRunner::Refuse(NoticeCode code, const std::string& detail) {
  Log(LogLevel::WARNING, std::string("SessionRunner refused ") + ToString(code) + ": " + detail);
  Notify([&](SessionCallbacks& t) { t.OnRefused(*this, code, detail); });
}

// The branches cover every client-bound type that Decode() lets through. A new type without a
// branch here would be ignored without a log line.
void SessionRunner::Handle(const Message& message) {
  if (const auto* m = std::get_if<Welcome>(&message)) {
    (void)m;
    // A moved start is welcomed again by the port it moved to: the targets hear of it once.
    if (!greeted_) Notify([&](SessionCallbacks& t) { t.OnConnectedToServer(*this); });
    greeted_ = true;
  } else if (const auto* m = std::get_if<Refused>(&message)) {
    Log(LogLevel::ERROR, std::string("SessionRunner refused by the server: ") +
                             ToString(m->reason) + " " + m->detail);
    // Only records the reason: the runner ends when the disconnect arrives, or at the deadline
    // while still starting.
    stopReason_ = m->reason;
    if (state_ == State::STARTING) NotifyConnectFailed(m->reason);
  } else if (const auto* m = std::get_if<StartResult>(&message)) {
    HandleStartResult(*m);
  } else if (const auto* m = std::get_if<Redirect>(&message)) {
    HandleRedirect(*m);
  } else if (const auto* m = std::get_if<PlayerJoined>(&message)) {
    const PlayerRef player{m->player};
    // The list stays free of duplicates, but the targets are told of the join either way.
    if (std::find(players_.begin(), players_.end(), player) == players_.end()) {
      players_.push_back(player);
    }
    Notify([&](SessionCallbacks& t) { t.OnPlayerJoined(*this, player); });
  } else if (const auto* m = std::get_if<PlayerLeft>(&message)) {
    const PlayerRef player{m->player};
    // Removed before the callback, so targets already see the list without this player.
    std::erase(players_, player);
    Notify([&](SessionCallbacks& t) { t.OnPlayerLeft(*this, player); });
  } else if (const auto* m = std::get_if<SessionFlags>(&message)) {
    open_ = m->open;
    visible_ = m->visible;
  } else if (const auto* m = std::get_if<Spawned>(&message)) {
    HandleSpawned(*m);
  } else if (const auto* m = std::get_if<Despawned>(&message)) {
    RemoveObject(m->id);
  } else if (const auto* m = std::get_if<RpcDelivered>(&message)) {
    HandleRpc(*m);
  } else if (const auto* m = std::get_if<TextChanged>(&message)) {
    HandleText(*m);
  } else if (const auto* m = std::get_if<net::Shutdown>(&message)) {
    // The server ends this peer's part now; its disconnect need not be waited for.
    const ShutdownReason reason = m->reason;
    Log(LogLevel::WARNING,
        std::string("SessionRunner: the server ended the session: ") + ToString(reason));
    Notify([&](SessionCallbacks& t) { t.OnDisconnectedFromServer(*this, reason); });
    Finish(reason);
  } else if (const auto* m = std::get_if<WaitingCount>(&message)) {
    if (probing_) {
      // Counts carry no query number, so they are matched by arrival: the first answer belongs to
      // the first query. With three queries, the first two answers return early and the third
      // completes the result.
      probeCounts_.push_back(m->count);
      if (probeCounts_.size() < probes_.size()) return;
      probeResult_.Complete(std::move(probeCounts_));
      Finish(ShutdownReason::OK);
      return;
    }
    Notify([&](SessionCallbacks& t) { t.OnWaitingCount(*this, m->count); });
  } else if (const auto* m = std::get_if<Notice>(&message)) {
    Refuse(m->code, m->detail);
  } else if (const auto* m = std::get_if<Move>(&message)) {
    HandleMove(*m);
  }
}

void SessionRunner::HandleMove(const Move& move) {
  // A move counts only while a start awaits its result; a probe or a running session ignores it.
  if (state_ != State::STARTING || probing_) return;
  // The session lives behind another port of the same server: the start goes there, within the
  // time the start has.
  Log(LogLevel::INFO, "SessionRunner: the session is served on port " + std::to_string(move.port));
  // The decoder admits ports from 1 to 65535 only, so the cast loses nothing.
  serverPort_ = static_cast<std::uint16_t>(move.port);
  ticket_ = move.ticket;
  // Calling Connect() here would set a fresh deadline_. The heard count goes back to zero because
  // it belonged to the old transport. Once the new link stands, OnLinkUp() sends the hello and the
  // start again, now with the ticket.
  link_ = MakeTransport();
  linkUp_ = false;
  datagramsHeard_ = 0;
  if (!link_->Connect(serverHost_, serverPort_, template_.linkTimeout)) {
    NotifyConnectFailed(ShutdownReason::CONNECT_FAILED);
    Finish(ShutdownReason::CONNECT_FAILED);
    return;
  }
  state_ = State::CONNECTING;
}

void SessionRunner::HandleStartResult(const StartResult& result) {
  // Drops a result that arrives after Shutdown() has begun, which would otherwise set the runner
  // back to RUNNING.
  if (state_ != State::STARTING) return;
  if (!result.ok) {
    stopReason_ = result.reason;
    Finish(result.reason);
    return;
  }
  state_ = State::RUNNING;
  sessionName_ = result.sessionName;
  sessionId_ = result.sessionId;
  local_ = PlayerRef{result.localPlayer};
  hostPlayer_ = PlayerRef{result.hostPlayer};
  open_ = result.open;
  visible_ = result.visible;
  players_.clear();
  for (std::int32_t id : result.players) {
    // The local player is left out until its own PlayerJoined arrives: for players 1, 2, 3 with 3
    // local, the list starts as 1, 2.
    if (PlayerRef{id} != local_) players_.push_back(PlayerRef{id});
  }
  startResult_.Complete({true, ShutdownReason::OK});
}

void SessionRunner::HandleRedirect(const Redirect& redirect) {
  if (state_ != State::STARTING || probing_) return;
  // Three redirects are followed and the fourth gives up. Connect() renews the deadline, so each
  // new server gets the full connect timeout.
  if (++redirects_ > MAX_REDIRECTS) {
    Log(LogLevel::ERROR, "SessionRunner: sent on from server to server " +
                             std::to_string(MAX_REDIRECTS) + " times; giving up");
    NotifyConnectFailed(ShutdownReason::CONNECT_FAILED);
    Finish(ShutdownReason::CONNECT_FAILED);
    return;
  }
  Log(LogLevel::INFO, "SessionRunner: the seat is on " + redirect.host + ":" +
                          std::to_string(redirect.port) + "; going there");
  serverHost_ = redirect.host;
  serverPort_ = static_cast<std::uint16_t>(redirect.port);
  ticket_ = redirect.ticket;
  link_.reset();
  linkUp_ = false;
  Connect();
}

// The state changes first, so a callback or a caller up the stack that ends the runner again
// returns at the guard.
void SessionRunner::Finish(ShutdownReason reason) {
  if (state_ == State::SHUT_DOWN) return;
  const bool wasRunning = state_ == State::RUNNING || state_ == State::SHUTTING_DOWN;
  state_ = State::SHUT_DOWN;
  stopReason_ = reason;
  link_.reset();
  linkUp_ = false;
  // The objects are moved out and the member emptied before the detaching, so the runner already
  // holds none when Detach() runs.
  auto objects = std::move(objects_);
  objects_.clear();
  spawnOrder_.clear();
  localChanges_.clear();
  for (auto& [id, object] : objects) object->Detach();
  // Completed on every ending so that no caller is left waiting for a start or a probe that can no
  // longer answer.
  startResult_.Complete({false, reason});
  probeResult_.Complete({});
  // A finished probe ends with OK without having run a session, so it leaves no log line.
  if (wasRunning || reason != ShutdownReason::OK) {
    Log(LogLevel::INFO, std::string("SessionRunner shut down: ") + ToString(reason));
  }
  // Targets hear of the end before the shutdown result completes.
  Notify([&](SessionCallbacks& t) { t.OnShutdown(*this, reason); });
  shutdownResult_.Complete(reason);
}

Pending<ShutdownReason> SessionRunner::Shutdown(ShutdownReason reason) {
  // Nothing was opened, so there is no OnShutdown; the runner still counts as used and refuses a
  // later start.
  if (state_ == State::IDLE) {
    state_ = State::SHUT_DOWN;
    stopReason_ = reason;
    shutdownResult_.Complete(reason);
  } else if (state_ == State::CONNECTING || (state_ == State::STARTING && !linkUp_)) {
    Finish(reason);
  } else if (state_ == State::STARTING || state_ == State::RUNNING) {
    state_ = State::SHUTTING_DOWN;
    stopReason_ = reason;
    // Poll() must go on being called: the stop completes when the disconnect arrives, or when this
    // deadline passes. Calling Shutdown() again meanwhile changes nothing and returns the same
    // pending result.
    deadline_ = Clock::now() + template_.shutdownTimeout;
    // Graceful: queued messages leave first, then the server drops the seat at once.
    link_->CloseAfterQueued();
  }
  return shutdownResult_;
}

}  // namespace net
