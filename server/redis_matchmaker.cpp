/*
 * Keeps the list of sessions in Redis so that several servers can fill one another's seats. A
 * method turns its arguments into strings and hands them with a Lua script to Eval, which puts
 * PRELUDE in front, so ARGV 1 to 6 hold the common settings and the script's own arguments start
 * at 7. A seat in another server's session goes through a ticket: Claim makes it on one server,
 * Redeem uses it up on the owner. Refresh keeps listings alive and names those lost, for Restore
 * to list again. When Redis does not answer, Eval gives an empty reply, which reads as
 * UNAVAILABLE, no id, zero or an empty list.
 */
#include "server/redis_matchmaker.h"

#include <charconv>
#include <memory>
#include <random>

#include <hiredis/hiredis.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "server/metrics.h"

namespace server {

namespace {

// The keys, under the prefix P (lobbies and names are any bytes, so a lobby is length-prefixed):
//   s:ID        the listing: lobby, name, items, capacity, players (seated and held), open,
//               visible, server (the owning process), addr and ws (its doors), and the names of
//               its queue, waiting set and name key, for the scripts to find
//   n:LOBBY:NAME  the id of the session of that name
//   q:LOBBY:PROPS the ids of the open, visible sessions with a free seat and exactly these
//                 properties, oldest first
//   w:LOBBY     the ids of every open, visible session with a free seat of the lobby
//   r:ID        the tickets of seats held for players sent to the owner, by when they run out
//   next        the last id given
// Every listing, its name and its tickets expire unless the owner refreshes them; queues and
// waiting sets drop the ids of expired listings when a script meets them.
constexpr const char* PRELUDE = R"lua(
local P, me, addr, ws = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
local ttl, ticketTtl = tonumber(ARGV[5]), tonumber(ARGV[6])
local function now_ms()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function requeue(id)
  local h = redis.call('HMGET', P .. 's:' .. id, 'open', 'visible', 'players', 'capacity',
                       'queue', 'wait')
  if not h[5] then return end
  if h[1] == '1' and h[2] == '1' and tonumber(h[3]) < tonumber(h[4]) then
    redis.call('ZADD', h[5], id, id)
    redis.call('ZADD', h[6], id, id)
  else
    redis.call('ZREM', h[5], id)
    redis.call('ZREM', h[6], id)
  end
end
local function list(id, lobby, name, propsKey, items, capacity, players, open, visible)
  local lk = #lobby .. ':' .. lobby
  local s = P .. 's:' .. id
  local nameKey = P .. 'n:' .. lk .. ':' .. name
  redis.call('HSET', s, 'lobby', lobby, 'name', name, 'items', items,
             'queue', P .. 'q:' .. lk .. ':' .. propsKey, 'wait', P .. 'w:' .. lk,
             'namekey', nameKey, 'capacity', capacity, 'players', players, 'open', open,
             'visible', visible, 'server', me, 'addr', addr, 'ws', ws)
  redis.call('PEXPIRE', s, ttl)
  redis.call('SET', nameKey, id, 'PX', ttl)
  requeue(id)
end
)lua";

// ARGV 7..: by name (1/0), lobby, name, properties key, items, capacity, may create (1/0),
// ticket, door (ws/enet). Replies {joined, ID}, {created, ID}, {elsewhere, ID, ADDRESS}, {full,
// ID} or {none}.
constexpr const char* CLAIM = R"lua(
local byName, lobby, name, propsKey, items = ARGV[7] == '1', ARGV[8], ARGV[9], ARGV[10], ARGV[11]
local capacity, mayCreate, token, door = tonumber(ARGV[12]), ARGV[13] == '1', ARGV[14], ARGV[15]
local lk = #lobby .. ':' .. lobby
local function seat(id)
  local s = P .. 's:' .. id
  redis.call('HINCRBY', s, 'players', 1)
  requeue(id)
  local h = redis.call('HMGET', s, 'server', 'addr', 'ws')
  if h[1] == me then return {'joined', id} end
  local r = P .. 'r:' .. id
  redis.call('ZADD', r, now_ms() + ticketTtl, token)
  redis.call('PEXPIRE', r, ttl + ticketTtl)
  return {'elsewhere', id, door == 'ws' and h[3] or h[2]}
end
if byName then
  local id = redis.call('GET', P .. 'n:' .. lk .. ':' .. name)
  if id and redis.call('EXISTS', P .. 's:' .. id) == 1 then
    local h = redis.call('HMGET', P .. 's:' .. id, 'open', 'players', 'capacity')
    if h[1] ~= '1' or tonumber(h[2]) >= tonumber(h[3]) then return {'full', id} end
    return seat(id)
  end
else
  local queue = P .. 'q:' .. lk .. ':' .. propsKey
  while true do
    local first = redis.call('ZRANGE', queue, 0, 0)
    if #first == 0 then break end
    if redis.call('EXISTS', P .. 's:' .. first[1]) == 1 then return seat(first[1]) end
    redis.call('ZREM', queue, first[1])
    redis.call('ZREM', P .. 'w:' .. lk, first[1])
  end
end
if not mayCreate then return {'none'} end
-- After a restart of Redis the servers list their sessions again: a new id passes theirs.
local id
repeat id = tostring(redis.call('INCR', P .. 'next')) until redis.call('EXISTS', P .. 's:' .. id) == 0
list(id, lobby, name, propsKey, items, capacity, 1, '1', '1')
return {'created', id}
)lua";

// ARGV 7..: id, lobby, name, properties key, items, capacity, players, open, visible.
constexpr const char* RESTORE = R"lua(
if tonumber(redis.call('GET', P .. 'next') or '0') < tonumber(ARGV[7]) then
  redis.call('SET', P .. 'next', ARGV[7])
end
list(ARGV[7], ARGV[8], ARGV[9], ARGV[10], ARGV[11], ARGV[12], ARGV[13], ARGV[14], ARGV[15])
return 1
)lua";

// ARGV 7..: ids of this server's sessions. Refreshes them, gives back the seats of tickets run
// out, and replies the ids that are no longer listed (an id another server took stays theirs).
constexpr const char* KEEP = R"lua(
local missing = {}
local now = now_ms()
for i = 7, #ARGV do
  local id = ARGV[i]
  local s = P .. 's:' .. id
  local owner = redis.call('HGET', s, 'server')
  if owner == me then
    redis.call('PEXPIRE', s, ttl)
    local r = P .. 'r:' .. id
    local late = redis.call('ZREMRANGEBYSCORE', r, '-inf', now)
    if late > 0 then
      if redis.call('HINCRBY', s, 'players', -late) < 0 then redis.call('HSET', s, 'players', 0) end
      requeue(id)
    end
    redis.call('PEXPIRE', r, ttl + ticketTtl)
    redis.call('PEXPIRE', redis.call('HGET', s, 'namekey'), ttl)
  elseif not owner then
    missing[#missing + 1] = id
  end
end
return missing
)lua";

// ARGV 7..: id, ticket. 1 when the ticket held a seat of this server's session, now taken.
constexpr const char* REDEEM = R"lua(
if redis.call('HGET', P .. 's:' .. ARGV[7], 'server') ~= me then return 0 end
return redis.call('ZREM', P .. 'r:' .. ARGV[7], ARGV[8])
)lua";

// ARGV 7..: id, open (1/0), visible (1/0).
constexpr const char* FLAGS = R"lua(
local s = P .. 's:' .. ARGV[7]
if redis.call('HGET', s, 'server') ~= me then return 0 end
redis.call('HSET', s, 'open', ARGV[8], 'visible', ARGV[9])
requeue(ARGV[7])
return 1
)lua";

// ARGV 7: id.
constexpr const char* RELEASE = R"lua(
local s = P .. 's:' .. ARGV[7]
if redis.call('HGET', s, 'server') ~= me then return 0 end
if redis.call('HINCRBY', s, 'players', -1) < 0 then redis.call('HSET', s, 'players', 0) end
requeue(ARGV[7])
return 1
)lua";

// ARGV 7: id.
constexpr const char* WITHDRAW = R"lua(
local id = ARGV[7]
local s = P .. 's:' .. id
local h = redis.call('HMGET', s, 'server', 'queue', 'wait', 'namekey')
if h[1] ~= me then return 0 end
redis.call('ZREM', h[2], id)
redis.call('ZREM', h[3], id)
if redis.call('GET', h[4]) == id then redis.call('DEL', h[4]) end
redis.call('DEL', s, P .. 'r:' .. id)
return 1
)lua";

// ARGV 7..: the lobby, then the items the sessions must carry.
constexpr const char* COUNT = R"lua(
local lobby = ARGV[7]
local w = P .. 'w:' .. #lobby .. ':' .. lobby
local total = 0
for _, id in ipairs(redis.call('ZRANGE', w, 0, -1)) do
  local h = redis.call('HMGET', P .. 's:' .. id, 'items', 'players')
  if not h[1] then
    redis.call('ZREM', w, id)
  else
    local has = {}
    for item in string.gmatch(h[1], '[^\n]+') do has[item] = true end
    local all = true
    for i = 8, #ARGV do
      if not has[ARGV[i]] then all = false break end
    end
    if all then total = total + tonumber(h[2]) end
  end
end
return total
)lua";

// A property as the directory compares it: ["Level",1] differs from ["Level","1"].
std::vector<std::string> Items(const net::SessionProperties& properties) {
  // The items come in the container's own order. Claim and Restore make a queue key of them, so
  // equal properties must be walked in the same order on every server.
  std::vector<std::string> items;
  for (const auto& [key, value] : properties) {
    nlohmann::json item = nlohmann::json::array({key});
    std::visit([&](const auto& v) { item.push_back(v); }, value);
    // dump() escapes line breaks inside strings, so an item is one line and COUNT can split the
    // joined text at '\n'.
    items.push_back(item.dump());
  }
  return items;
}

// Ends every item with a line break, the last one too: ["Level",1] and ["Map","x"] become two
// lines. The same text serves as the queue's key and as the stored items.
std::string Joined(const std::vector<std::string>& items) {
  std::string all;
  for (const std::string& item : items) all += item + "\n";
  return all;
}

// One draw gives 16 digits, lowest four bits first, so 16 digits take one draw and 32 take two.
// The generator belongs to the thread, so callers on different threads need no lock.
std::string RandomHex(std::size_t digits) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  while (text.size() < digits) {
    std::uint64_t bits = random();
    for (int i = 0; i < 16 && text.size() < digits; ++i, bits >>= 4) text += HEX[bits & 15];
  }
  return text;
}

// Accepts a decimal number only when it fills the whole text: "12x" stops at the x and gives none,
// as do an empty text and a number too large for SessionId.
std::optional<SessionId> ParseId(std::string_view text) {
  SessionId id = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, id);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return id;
}

// Claim makes tokens of this length and Redeem turns away any other, so servers that share a
// directory must agree on it.
constexpr std::size_t TOKEN_DIGITS = 32;

}  // namespace

// Owns one hiredis reply and frees it. The readers accept a missing reply, an error or another
// type and give 0 or an empty string, so callers may read without asking Ok() first.
struct RedisMatchmaker::Reply {
  std::unique_ptr<redisReply, void (*)(void*)> reply{nullptr, freeReplyObject};

  bool Ok() const { return reply && reply->type != REDIS_REPLY_ERROR; }
  long long Integer() const {
    return reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : 0;
  }
  std::size_t Size() const {
    return reply && reply->type == REDIS_REPLY_ARRAY ? reply->elements : 0;
  }
  std::string At(std::size_t i) const {
    if (i >= Size()) return {};
    const redisReply* element = reply->element[i];
    if (element->type == REDIS_REPLY_STRING || element->type == REDIS_REPLY_STATUS) {
      // Copied by length, since a value may hold zero bytes.
      return std::string(element->str, element->len);
    }
    if (element->type == REDIS_REPLY_INTEGER) return std::to_string(element->integer);
    return {};
  }
};

// Opens no connection. The 16 random digits are new for each object, and the scripts compare them
// with a listing's server field, so a restarted process does not own what its earlier run listed.
RedisMatchmaker::RedisMatchmaker(RedisSettings settings, Metrics& metrics)
    : settings_(std::move(settings)), metrics_(metrics), instance_(RandomHex(16)) {}

// Withdraws nothing: listings still in Redis run out by their time to live. No call may be in
// progress on either link.
RedisMatchmaker::~RedisMatchmaker() {
  for (Link* link : {&calls_, &refreshes_}) {
    if (link->context) redisFree(link->context);
  }
}

std::optional<std::pair<std::string, std::uint16_t>> RedisMatchmaker::ParseUrl(
    const std::string& url) {
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // The last colon splits host from port, so in "u:p@h:6379" the host part is "u:p@h", which the
  // check below turns down for its '@'.
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  const std::string host = rest.substr(0, colon);
  if (host.find_first_of("/@?# ") != std::string::npos) return std::nullopt;
  const auto port = ParseId(std::string_view(rest).substr(colon + 1));
  // Checked before the cast to 16 bits, which would turn 65536 into 0.
  if (!port || *port == 0 || *port > 65535) return std::nullopt;
  return std::pair{host, static_cast<std::uint16_t>(*port)};
}

// Takes no lock, while Eval reads these settings on whichever thread calls it, so call this before
// Refresh runs on another thread. Listings already written keep their old addresses, as KEEP only
// extends their lives.
void RedisMatchmaker::Advertise(std::string address, std::string webSocketAddress) {
  settings_.address = std::move(address);
  settings_.webSocketAddress = std::move(webSocketAddress);
}

// Opens the link for ordinary calls only; the one for Refresh is made by its first Eval.
bool RedisMatchmaker::Connect(std::string& error) {
  return Connect(calls_, error);
}

bool RedisMatchmaker::Connect(Link& link, std::string& error) {
  if (link.context) redisFree(link.context);
  // Read before connecting: an outage counted meanwhile makes this link look old, which costs one
  // more reconnect, whereas reading it afterwards could hide the outage.
  link.outages = outages_.load();
  const auto timeout = settings_.timeout;
  // Splits milliseconds into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
  timeval tv{static_cast<time_t>(timeout.count() / 1000),
             static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
  link.context = redisConnectWithTimeout(settings_.host.c_str(), settings_.port, tv);
  // hiredis reports most failures in a context that must still be freed. Its errstr lives inside
  // that context, so the message is put together before the free.
  if (link.context == nullptr || link.context->err != 0) {
    error = "cannot reach Redis at " + settings_.host + ":" + std::to_string(settings_.port) +
            (link.context ? std::string(": ") + link.context->errstr : std::string());
    if (link.context) redisFree(link.context);
    link.context = nullptr;
    return false;
  }
  // The time-out given above covers connecting alone; this one bounds the reads and writes of
  // later commands, which block the caller.
  redisSetTimeout(link.context, tv);
  // exchange() returns the old value, so the first success sets the flag uncounted and later ones
  // count as reconnects.
  if (std::exchange(link.made, true)) ++metrics_.redisReconnects;
  return true;
}

// Drops an outdated connection, makes one if there is none, then sends the script and waits for
// its reply. A link has no lock, so two threads must not use the same one at once.
RedisMatchmaker::Reply RedisMatchmaker::Eval(Link& link, const char* script,
                                             const std::vector<std::string>& args) {
  Reply reply;
  // If the other link broke after this one was made, the counts differ, say 0 here against 1, and
  // this connection is replaced before anything is sent on it.
  if (link.context && link.outages != outages_.load()) {
    redisFree(link.context);
    link.context = nullptr;
  }
  if (!link.context) {
    // While Redis is away, one attempt a second: a start refused at once beats a stuck loop.
    if (std::chrono::steady_clock::now() < link.retryAt) return reply;
    std::string error;
    if (!Connect(link, error)) {
      metrics_.Failed(RedisError::CONNECT);
      // Counted from the end of the failed attempt, so the time spent connecting does not use up
      // the pause. Calls during the pause return empty without being counted as failures.
      link.retryAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      if (!down_.exchange(true)) spdlog::error("matchmaking directory: {}", error);
      return reply;
    }
  }
  // The order is fixed by PRELUDE: the prefix is ARGV[1] and the ticket time ARGV[6]. One more
  // common argument here would shift the indexes of every script. "0" says that no keys are
  // passed, so all that follows lands in ARGV.
  std::vector<std::string> all = {"EVAL",
                                  std::string(PRELUDE) + script,
                                  "0",
                                  settings_.prefix,
                                  instance_,
                                  settings_.address,
                                  settings_.webSocketAddress,
                                  std::to_string(settings_.listingTtl.count()),
                                  std::to_string(settings_.ticketTtl.count())};
  all.insert(all.end(), args.begin(), args.end());
  // These point into the strings of `all`, which must stay unchanged until the command returns.
  // Lengths go along because lobbies and names may hold zero bytes.
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const std::string& arg : all) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  reply.reply.reset(static_cast<redisReply*>(
      redisCommandArgv(link.context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
  // No reply means a broken or timed-out connection, and hiredis contexts cannot be used again
  // after that. The script may have run all the same, so it is not sent twice: a second CLAIM
  // could take a second seat.
  if (!reply.reply) {
    metrics_.Failed(RedisError::COMMAND);
    if (!down_.exchange(true))
      spdlog::error("matchmaking directory: Redis stopped answering: {}", link.context->errstr);
    // Tells the other link to reconnect; this one does so because its context is null, and at
    // once, since retryAt is left alone.
    ++outages_;
    redisFree(link.context);
    link.context = nullptr;
    return reply;
  }
  // Redis did answer, so the connection is kept and the error reply goes to the caller, whose Ok()
  // is then false.
  if (reply.reply->type == REDIS_REPLY_ERROR) {
    metrics_.Failed(RedisError::REPLY);
    spdlog::error("matchmaking directory: {}", std::string(reply.reply->str, reply.reply->len));
  } else if (down_.exchange(false)) {
    spdlog::info("matchmaking directory: Redis answers again");
  }
  return reply;
}

// CLAIM counts the seat as taken before it replies, wherever the session lives. A token is made
// for every claim, but Redis stores it only when another server owns the session.
SeatClaim RedisMatchmaker::Claim(const SeatRequest& request, bool webSocket) {
  const std::vector<std::string> items = Items(request.properties);
  const std::string token = RandomHex(TOKEN_DIGITS);
  // The joined items go twice: first as part of the queue's key, then as the text COUNT reads.
  const Reply reply = Eval(calls_, CLAIM,
                           {request.byName ? "1" : "0", request.lobby, request.name, Joined(items),
                            Joined(items), std::to_string(request.capacity),
                            request.mayCreate ? "1" : "0", token, webSocket ? "ws" : "enet"});
  SeatClaim claim;
  // UNAVAILABLE means the directory gave no usable answer; NONE below means it answered that
  // nothing fits and no session may be created.
  if (!reply.Ok() || reply.Size() == 0) {
    claim.outcome = SeatClaim::Outcome::UNAVAILABLE;
    return claim;
  }
  const std::string outcome = reply.At(0);
  // A reply of {none} carries no id and leaves 0, which INCR does not give out, as it starts at 1.
  claim.id = ParseId(reply.At(1)).value_or(0);
  if (outcome == "joined") {
    claim.outcome = SeatClaim::Outcome::JOINED;
  } else if (outcome == "created") {
    claim.outcome = SeatClaim::Outcome::CREATED;
  } else if (outcome == "elsewhere") {
    claim.outcome = SeatClaim::Outcome::ELSEWHERE;
    claim.address = reply.At(2);
    // Session 42 gives "42." and the 32 digits. Redis keeps the digits alone under the session's
    // key, so Redeem needs the id to find them.
    claim.ticket = reply.At(1) + "." + token;
  } else if (outcome == "full") {
    claim.outcome = SeatClaim::Outcome::FULL;
    // The script answers "full" only to a claim by name, so the request's name is that of the
    // session.
    claim.name = request.name;
  } else {
    claim.outcome = SeatClaim::Outcome::NONE;
  }
  return claim;
}

// The seat was already counted by Claim; redeeming removes the ticket so that KEEP does not give
// the seat back. A second use finds nothing to remove and gives none, as does a ticket for another
// server's session.
std::optional<SessionId> RedisMatchmaker::Redeem(const std::string& ticket) {
  // A ticket comes from the player: only ID.TOKEN of the right shape reaches Redis.
  const std::size_t dot = ticket.find('.');
  if (dot == std::string::npos) return std::nullopt;
  // Splits at the first dot; a further one would end up in the token and fail the digit check.
  const std::optional<SessionId> id = ParseId(std::string_view(ticket).substr(0, dot));
  const std::string token = ticket.substr(dot + 1);
  if (!id || token.size() != TOKEN_DIGITS ||
      token.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  if (Eval(calls_, REDEEM, {std::to_string(*id), token}).Integer() != 1) return std::nullopt;
  return id;
}

// Sends the flags without the seat count, which other servers may have changed in Redis since. The
// script then queues or unqueues the session to match.
void RedisMatchmaker::UpdateFlags(const SessionListing& listing) {
  Eval(calls_, FLAGS,
       {std::to_string(listing.id), listing.open ? "1" : "0", listing.visible ? "1" : "0"});
}

// Call once per seat left. A session with room again returns to its old place in the queue, which
// is ordered by id. Seats of tickets never redeemed are given back by Refresh instead.
void RedisMatchmaker::Release(SessionId id) {
  Eval(calls_, RELEASE, {std::to_string(id)});
}

// The script deletes the name only while it still points to this id, so a newer session under the
// same name keeps it.
void RedisMatchmaker::Withdraw(SessionId id) {
  Eval(calls_, WITHDRAW, {std::to_string(id)});
}

// Adds up players, not sessions: two waiting sessions with 1 and 2 players give 3. A session may
// carry more properties than asked for, unlike in Claim, where they must match exactly; with none
// asked for, the whole lobby counts.
std::uint32_t RedisMatchmaker::CountWaiting(const std::string& lobby,
                                            const net::SessionProperties& properties) {
  std::vector<std::string> args = {lobby};
  for (std::string& item : Items(properties)) args.push_back(std::move(item));
  return static_cast<std::uint32_t>(Eval(calls_, COUNT, args).Integer());
}

// Returns the ids Redis no longer lists. An id that another server now holds is not among them.
std::vector<SessionId> RedisMatchmaker::Refresh(const std::vector<SessionId>& own) {
  if (own.empty()) return {};
  std::vector<std::string> ids;
  ids.reserve(own.size());
  for (SessionId id : own) ids.push_back(std::to_string(id));
  const Reply missing = Eval(refreshes_, KEEP, ids);
  std::vector<SessionId> lost;
  // Size() is 0 when Redis is away, so an outage is not mistaken for lost listings.
  for (std::size_t i = 0; i < missing.Size(); ++i) {
    if (const std::optional<SessionId> id = ParseId(missing.At(i))) lost.push_back(*id);
  }
  return lost;
}

// Writes the listing under its old id without asking who holds that id now, so it is meant for ids
// that Refresh returned. The script also raises the last id given: with it at 3 and this session
// 17, the next new one gets 18.
void RedisMatchmaker::Restore(const SessionListing& listing) {
  const std::vector<std::string> items = Items(listing.properties);
  Eval(calls_, RESTORE,
       {std::to_string(listing.id), listing.lobby, listing.name, Joined(items), Joined(items),
        std::to_string(listing.capacity), std::to_string(listing.players), listing.open ? "1" : "0",
        listing.visible ? "1" : "0"});
}

}  // namespace server
