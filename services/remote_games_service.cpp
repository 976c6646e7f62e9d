/*
 * Talks to a game server in JSON over HTTP for sign-in, boards, achievements, dealt rounds and
 * results. Each request becomes a Call with a completion and joins one queue, which a single
 * coroutine sends in order, trying again where the call allows it. Results of rounds and matches
 * also wait in an outbox, written to a file before they are sent and removed once the server has
 * settled them, so they outlast a restart. The account has a file of its own, and both files count
 * only for the server address they were written with.
 */
#include "services/remote_games_service.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/rules/display_name.h"
#include "engine/core/main_thread.h"
#include "engine/file.h"
#include "engine/log.h"
#include "services/gpg_slds.h"
#include "services/http_exchange.h"

namespace {

using nlohmann::json;

// Pump doubles this wait after each failed try: 0.5 s, then 1 s, then 2 s.
constexpr double FIRST_BACKOFF_SECONDS = 0.5;

std::string BoardPath(BoardKind kind) {
  switch (kind) {
    case BoardKind::HIGH_SCORE:
      return "high-score";
    case BoardKind::TOTAL_MATCHES:
      return "total-matches";
    case BoardKind::RANKING:
      return "ranking";
  }
  // Reached only by a value outside the three kinds; without it such a value would run off the end
  // of the function.
  return "high-score";
}

// The result points into the registration table and is null for an id the table lacks, so callers
// must check it.
const LeaderboardInfo* FindBoard(std::string_view id) {
  for (const LeaderboardInfo& board : GameRegistration::BOARDS)
    if (board.id == id) return &board;
  return nullptr;
}

// The last argument turns parse exceptions off: broken text gives a discarded value, which is no
// object. Callers thus get an object for any input, and an empty body, an array or a bare number
// all come out as {}.
json ParseObject(const std::string& text) {
  json value = json::parse(text, nullptr, false);
  return value.is_object() ? value : json::object();
}

// A code of the server's as the log shows it: letters and underscores only.
std::string CodeOf(const json& body) {
  // The filter drops digits, spaces and line breaks too, and the cut at 40 bounds the length, so a
  // reply cannot shape the log. The result is also compared with known codes such as
  // already_scored, which pass through unchanged.
  std::string code = body.contains("error") && body["error"].is_object()
                         ? body["error"].value("code", std::string("?"))
                         : std::string("?");
  std::erase_if(code, [](char c) { return !((c >= 'a' && c <= 'z') || c == '_'); });
  return code.substr(0, 40);
}

// No answer, a server that failed, or one that asks to slow down: worth another try.
bool Transient(const RemoteGamesService::Reply& reply) {
  // Besides the retries in Pump, this decides what stays in the outbox: after a 429 or a 503 the
  // result is kept, after a 400 or a 409 it is removed for good. A status added here changes both.
  return reply.status < 0 || reply.status == 429 || reply.status >= 500;
}

// A settled refusal of a match's result. A result the server already had was counted by an
// earlier try of the same request, whose answer was lost on the way.
MatchAnswer MatchAnswerOf(int status, const std::string& code) {
  if (status == 409 && code == "already_scored") return MatchAnswer::Counted;
  // The code alone decides here, whatever the status; any other refusal falls to the last line.
  if (code == "not_carried") return MatchAnswer::NotCarried;
  return MatchAnswer::Refused;
}

// A coroutine: its arguments are taken by value, so that they outlive the caller's.
engine::Task<RemoteGamesService::Reply> Perform(std::string url, std::string method,
                                                std::string path, std::string body,
                                                std::string token, double timeoutSeconds) {
  // The path is joined to the address as it stands, so it must bring its own leading slash.
  HttpRequest request{
      std::move(method), std::move(url) + path, {}, std::move(body), timeoutSeconds};
  // An unsigned call gets no Authorization header at all, rather than one with nothing after
  // Bearer.
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
  // Named, not a temporary of the co_await: g++ 12 ends such temporaries too early.
  engine::Task<HttpAnswer> exchange = ExchangeHttp(std::move(request));
  HttpAnswer answer = co_await exchange;
  co_return RemoteGamesService::Reply{answer.status, std::move(answer.body)};
}

}  // namespace

namespace {

// Takes what it can use: anything but an array gives no rows, an entry that is no object is
// skipped, and a missing field becomes rank 0, no name or score 0.
std::vector<DailyBoardRow> RowsOf(const json& rows) {
  std::vector<DailyBoardRow> out;
  if (!rows.is_array()) return out;
  for (const json& row : rows) {
    if (!row.is_object()) continue;
    out.push_back(DailyBoardRow{row.value("rank", 0), row.value("name", std::string()),
                                row.value("score", std::int64_t{0})});
  }
  return out;
}

// Leaves out the joining character, because the daily board's path already has a query and needs
// "&" while the statistics path needs "?". Callers check that there is a day before they add it.
std::string TodayQuery(std::optional<daily::Day> today) {
  return today ? "today=" + daily::DayText(*today) : std::string();
}

// A one-time code as the server gives it: ten digits.
bool IsLinkCode(const std::string& text) {
  // Used in both directions: on what the player typed before it is sent, and on what the server
  // gave before it is shown. Leading zeros count, so the code must stay text and never become a
  // number.
  return text.size() == 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The system clock, not a steady one: it counts from 1 January 1970 UTC, the point from which
// SpanStartMs works out its days.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The start of a board's span as the server counts it (UTC): all time, since Monday 00:00, or
// since today's 00:00.
std::int64_t SpanStartMs(int span, std::int64_t now) {
  constexpr std::int64_t DAY = 86'400'000;
  // Whole days since 1 January 1970. In the week's branch, day 10, a Sunday, gives (10 + 3) % 7 =
  // 6 and goes back to day 4, a Monday; day 4 itself gives 0 and stays.
  const std::int64_t day = now / DAY;
  if (span == 2) return day * DAY;
  // 1 January 1970 was a Thursday, three days after a Monday.
  if (span == 1) return (day - (day + 3) % 7) * DAY;
  // The smallest value there is, so no round's time lies before it.
  return std::numeric_limits<std::int64_t>::min();
}

}  // namespace

// Members are set up in the order the class declares them, so settings_ must be declared before
// unranked_, which takes its folder from it; the parameter has been moved from by then. The outbox
// is only loaded here: sending it needs shared_from_this, which does not work before a shared
// pointer owns the object.
RemoteGamesService::RemoteGamesService(Settings settings)
    : settings_(std::move(settings)), unranked_(settings_.folder) {
  LoadFiles();
}

void RemoteGamesService::Debug(const std::string& line) const {
  if (debug_) engine::Log::Info("Games service: " + line);
}

void RemoteGamesService::LoadFiles() {
  // An empty folder turns keeping off: the account and the outbox are neither read here nor
  // written by the two save methods, and live in memory only.
  if (settings_.folder.empty()) return;
  try {
    const std::filesystem::path accountFile = settings_.folder / ACCOUNT_FILE;
    if (std::filesystem::exists(accountFile)) {
      const json account = ParseObject(engine::ReadFile(accountFile));
      // An account belongs to the server that made it.
      if (account.value("url", "") == settings_.url && account.contains("token") &&
          account["token"].is_string() && account.contains("name") && account["name"].is_string())
        account_ = Account{account.value("id", std::int64_t{0}), account["name"], account["token"]};
    }
    const std::filesystem::path outboxFile = settings_.folder / OUTBOX_FILE;
    if (std::filesystem::exists(outboxFile)) {
      // Results for another server are passed over, since a round's number comes from the server
      // that dealt it. The next SaveOutbox then writes over them.
      const json outbox = ParseObject(engine::ReadFile(outboxFile));
      if (outbox.value("url", "") == settings_.url && outbox.contains("results") &&
          outbox["results"].is_array()) {
        // Each entry is checked by itself, so a bad one is dropped and the others still load. The
        // round must be above 0, because 0 marks a match in outbox_.
        for (const json& entry : outbox["results"])
          if (entry.is_object() && entry.contains("round") && entry["round"].is_number_integer() &&
              entry["round"].get<std::int64_t>() > 0 && entry.contains("body") &&
              entry["body"].is_string())
            outbox_.push_back(Outgoing{entry["round"], entry["body"]});
      }
      // Matches have a list of their own in the file and come back with round 0. Rounds are loaded
      // first, so the order between the two kinds does not outlast a restart, while the order
      // within each does.
      if (outbox.value("url", "") == settings_.url && outbox.contains("matches") &&
          outbox["matches"].is_array()) {
        for (const json& entry : outbox["matches"])
          if (entry.is_object() && entry.contains("body") && entry["body"].is_string())
            outbox_.push_back(Outgoing{0, entry["body"]});
      }
    }
  } catch (const std::exception& error) {
    // Not fatal: what was loaded before the failure stays, for instance the account when only the
    // outbox can't be read.
    engine::Log::Warning(std::string("Games service: the account files can't be read: ") +
                         error.what());
  }
}

void RemoteGamesService::SaveAccount() const {
  // The account in memory does not depend on the write below: if that fails, the player stays
  // signed in for this run.
  if (settings_.folder.empty() || !account_) return;
  try {
    std::filesystem::create_directories(settings_.folder);
    const json account{{"url", settings_.url},
                       {"id", account_->id},
                       {"name", account_->name},
                       {"token", account_->token}};
    const std::filesystem::path file = settings_.folder / ACCOUNT_FILE;
    engine::WriteFileAtomically(file, account.dump());
    // The token is the player's key: readable by its owner alone.
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Games service: the account can't be kept: ") + error.what());
  }
}

// Writes the whole outbox, so it has to run after each change to outbox_. An empty one is written
// as two empty lists, which takes settled results out of the file.
void RemoteGamesService::SaveOutbox() const {
  if (settings_.folder.empty()) return;
  try {
    std::filesystem::create_directories(settings_.folder);
    json results = json::array();
    json matches = json::array();
    for (const Outgoing& outgoing : outbox_) {
      if (outgoing.round > 0)
        results.push_back({{"round", outgoing.round}, {"body", outgoing.body}});
      else
        matches.push_back({{"body", outgoing.body}});
    }
    engine::WriteFileAtomically(
        settings_.folder / OUTBOX_FILE,
        json{{"url", settings_.url}, {"results", results}, {"matches", matches}}.dump());
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Games service: the outbox can't be kept: ") + error.what());
  }
}

// SendOutbox comes first so that kept results are queued ahead of this call. It comes back here
// for each of them, and outboxSent_ ends that recursion at one level.
void RemoteGamesService::Enqueue(Call call) {
  SendOutbox();
  calls_.push_back(std::move(call));
  // A running pump finds the new call when it returns to the queue. One pump at a time is what
  // keeps the calls in order.
  if (pumping_) return;
  // Set before the pump starts, so that a call queued from inside it does not start a second one.
  pumping_ = true;
  // The pump takes a shared pointer by value and so keeps the service alive until the queue is
  // empty. The service must therefore be owned by a shared pointer before its first call.
  Pump(shared_from_this()).Forget();
}

engine::Task<void> RemoteGamesService::Pump(std::shared_ptr<RemoteGamesService> self) {
  while (!self->calls_.empty()) {
    // Moved out and taken off the queue before the first wait, since more calls can be queued
    // while this one is on its way.
    Call call = std::move(self->calls_.front());
    self->calls_.pop_front();
    Reply reply;
    double backoff = FIRST_BACKOFF_SECONDS;
    for (int attempt = 1;; ++attempt) {
      // Read anew for each try, not when the call was queued: a signed call waiting behind a
      // sign-up goes out with the token which that sign-up has just brought.
      const std::string token = call.signed_ && self->account_ ? self->account_->token : "";
      // Named, not a temporary of the co_await: g++ 12 ends such temporaries too early.
      engine::Task<Reply> sending = Perform(self->settings_.url, call.method, call.path, call.body,
                                            token, self->settings_.timeoutSeconds);
      reply = co_await sending;
      // The limit counts the first try too. With 3 attempts a failing call goes out at once, again
      // after 0.5 s and again 1 s later, and the third reply stands. A call without retry takes
      // its first reply, whatever it is.
      if (!Transient(reply) || !call.retry || attempt >= self->settings_.attempts) break;
      self->Debug(call.method + " " + call.path + " failed (" + std::to_string(reply.status) +
                  "), again in " + std::to_string(backoff) + " s");
      co_await engine::Delay(backoff);
      backoff *= 2;
    }
    // Runs before the next call is taken, so what it changes, such as a new account or a renamed
    // one, already holds for the calls behind it. It also gets the last transient reply once the
    // tries are used up.
    if (call.done) call.done(reply);
  }
  // No wait stands between the loop's last look at the queue and this line, so a call added on the
  // same thread is either seen by the loop or starts a new pump.
  self->pumping_ = false;
}

void RemoteGamesService::SendOutbox() {
  // Results a past run could not deliver go before anything else.
  if (outboxSent_) return;
  // Set before the loop, because both delivery methods go through Enqueue, which calls this method
  // again. It is not reset here, so an entry that fails once more waits for the next run.
  outboxSent_ = true;
  // Kept matches go out as not fresh and without a completion: whoever posted them belongs to a
  // past run.
  for (const Outgoing& outgoing : outbox_) {
    if (outgoing.round > 0)
      Deliver(outgoing);
    else
      DeliverMatch(outgoing, false, {});
  }
}

void RemoteGamesService::Activate() {
  Debug("active, " + settings_.url);
  SendOutbox();
}

// Tries the kept account first, which needs no server, then the preset name, then the player.
// Without an account or a preset name, a silent sign-in ends as NotSignedIn and an interactive one
// without screens as Canceled.
void RemoteGamesService::Authenticate(bool interactive, std::function<void(SignInStatus)> done) {
  // Posts the status instead of calling back at once, so that the caller's own code has finished
  // before done runs.
  auto finish = [done](SignInStatus status) {
    engine::Post([done, status] {
      if (done) done(status);
    });
  };
  if (account_) {
    finish(SignInStatus::Success);
    return;
  }
  // Comes before the check for interactive, so a preset name signs up even in a silent sign-in and
  // no dialog opens.
  if (!settings_.presetName.empty()) {
    SignUp(settings_.presetName, done);
    return;
  }
  if (!interactive || !screens_) {
    finish(interactive ? SignInStatus::Canceled : SignInStatus::NotSignedIn);
    return;
  }
  // The dialog may outlast the service, which is why it gets a weak pointer. finish holds nothing
  // of the service, so the caller still hears Canceled in that case.
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  screens_->AskSignIn([weak, done, finish](std::optional<GamesServiceScreens::SignInAnswer> typed) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    if (self && typed && typed->code && IsLinkCode(typed->text)) {
      self->Claim(typed->text, done);
      return;
    }
    // A code that is not ten digits also ends up here. It is no name, so none is made of it, and
    // the sign-in is canceled without asking the server.
    std::optional<std::string> name =
        typed && !typed->code ? CleanDisplayName(typed->text) : std::nullopt;
    if (!self || !name) {
      finish(SignInStatus::Canceled);
      return;
    }
    self->SignUp(*name, done);
  });
}

// Shared by sign-up and claim, which expect the same reply. The fields are checked before account_
// is touched, so a refusal leaves the account as it was. The name kept is the one in the reply,
// which need not be the one the player typed.
bool RemoteGamesService::TakeAccount(const Reply& reply) {
  const json body = ParseObject(reply.body);
  if (reply.status != 201 || !body.contains("token") || !body["token"].is_string() ||
      !body.contains("name") || !body["name"].is_string())
    return false;
  // A missing or odd id becomes 0 and does not stop the sign-in, because requests are signed with
  // the token alone.
  const json id = body.value("id", json());
  account_ =
      Account{id.is_number_integer() ? id.get<std::int64_t>() : 0, body["name"], body["token"]};
  SaveAccount();
  Debug("signed in as " + account_->name);
  return true;
}

void RemoteGamesService::Claim(const std::string& code, std::function<void(SignInStatus)> done) {
  // The two flags after the body are signed_ and retry. The claim goes out unsigned, since it is
  // what brings the token, and is tried again when no usable answer comes.
  Call call{"POST", "/v1/players/claim", json{{"code", code}}.dump(), false, true, {}};
  // The call sits in the service's own queue, so a shared pointer in its completion would make the
  // two keep each other alive for as long as it waits there.
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  call.done = [weak, done](const Reply& reply) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    SignInStatus status = SignInStatus::InternalError;
    if (self && self->TakeAccount(reply)) {
      status = SignInStatus::Success;
    } else {
      engine::Log::Warning("Games service: the code was not taken (" +
                           std::to_string(reply.status) + " " + CodeOf(ParseObject(reply.body)) +
                           ")");
      // A 4xx is the server's word on the code and ends as Canceled. Without an answer, or with a
      // failed server, the status stays InternalError.
      if (reply.status >= 400 && reply.status < 500) status = SignInStatus::Canceled;
      if (self && self->screens_) self->screens_->ShowCodeRefused(Transient(reply));
    }
    if (done) done(status);
  };
  Enqueue(std::move(call));
}

// Waits twice, for the dialog and then for the server, and looks at the account again after each
// wait. The screen hears of every answer to the request, while renamed runs only when the server
// took the name.
void RemoteGamesService::ShowRenameUI(std::function<void(const std::string& name)> renamed) {
  if (!account_ || !screens_) return;
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  screens_->AskNewName(account_->name, [weak, renamed](std::optional<std::string> typed) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    const std::optional<std::string> name = typed ? CleanDisplayName(*typed) : std::nullopt;
    // Giving up, or typing a name that does not pass CleanDisplayName, ends quietly: no request is
    // sent and ShowRenamed is not called.
    if (!self || !name || !self->account_) return;
    Call call{"POST", "/v1/players/me/name", json{{"name", *name}}.dump(), true, true, {}};
    call.done = [weak, renamed, asked = *name](const Reply& reply) {
      std::shared_ptr<RemoteGamesService> self = weak.lock();
      if (!self) return;
      using Outcome = GamesServiceScreens::RenameAnswer::Outcome;
      // Unreachable is the starting value and stays for a transient reply. A settled reply without
      // a usable name, even a 200, becomes Refused.
      GamesServiceScreens::RenameAnswer answer{Outcome::Unreachable, asked, {}};
      const json body = ParseObject(reply.body);
      if (reply.status == 200 && body.contains("name") && body["name"].is_string() &&
          self->account_) {
        answer.outcome = Outcome::Renamed;
        answer.name = body["name"];
        // Changed and saved before the screen and renamed are told, so UserDisplayName already
        // gives the new name when they ask for it.
        self->account_->name = answer.name;
        self->SaveAccount();
        engine::Log::Info("Games service: renamed " + answer.name);
      } else if (!Transient(reply)) {
        answer.outcome = Outcome::Refused;
        engine::Log::Warning("Games service: the name was refused (" +
                             std::to_string(reply.status) + " " + CodeOf(body) + ")");
      }
      if (self->screens_) self->screens_->ShowRenamed(answer);
      if (answer.outcome == Outcome::Renamed && renamed) renamed(answer.name);
    };
    self->Enqueue(std::move(call));
  });
}

void RemoteGamesService::ShowDeviceCodeUI() {
  if (!account_ || !screens_) return;
  Call call{"POST", "/v1/players/me/codes", "{}", true, true, {}};
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  call.done = [weak](const Reply& reply) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    if (!self || !self->screens_) return;
    const json body = ParseObject(reply.body);
    // A null default lets a missing field fail the type checks below instead of throwing.
    const json code = body.value("code", json()), expires = body.value("expires_in", json());
    if (reply.status == 201 && code.is_string() && IsLinkCode(code.get<std::string>()) &&
        expires.is_number_integer() && expires.get<int>() > 0) {
      // The code itself stays out of the log, since whoever enters it gets into this account.
      self->Debug("a one-time code for another device");
      self->screens_->ShowDeviceCode(code.get<std::string>(), expires.get<int>());
      return;
    }
    engine::Log::Warning("Games service: no code for another device (" +
                         std::to_string(reply.status) + " " + CodeOf(body) + ")");
    // The screen is told of a failure too, so it is not left waiting for a code.
    self->screens_->ShowDeviceCode(std::nullopt, 0);
  };
  Enqueue(std::move(call));
}

void RemoteGamesService::SignUp(const std::string& name, std::function<void(SignInStatus)> done) {
  Call call{"POST", "/v1/players", json{{"name", name}}.dump(), false, true, {}};
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  call.done = [weak, done](const Reply& reply) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    // A reply without usable account fields keeps InternalError unless it is a 4xx, such as a
    // refused name, which counts as Canceled. No screen is told here; the caller learns it from
    // the status.
    SignInStatus status = SignInStatus::InternalError;
    if (self && self->TakeAccount(reply)) {
      status = SignInStatus::Success;
    } else if (reply.status >= 400 && reply.status < 500) {
      status = SignInStatus::Canceled;
    }
    if (done) done(status);
  };
  Enqueue(std::move(call));
}

std::string RemoteGamesService::UserDisplayName() const {
  // Throws instead of making up a name, so callers must know that somebody is signed in before
  // they ask.
  if (!account_) throw std::runtime_error("Games service: nobody is signed in");
  return account_->name;
}

// Asks for the board over all time and takes only the player's own score from the reply. Success
// with no score means that the player has no row, which differs from a failed read. done is called
// without a check and must be set.
void RemoteGamesService::ReadOwnRow(
    const std::string& leaderboardId,
    std::function<void(ResponseStatus, std::optional<std::int64_t>)> done) {
  const LeaderboardInfo* board = FindBoard(leaderboardId);
  if (!account_ || board == nullptr) {
    const ResponseStatus status =
        account_ ? ResponseStatus::InternalError : ResponseStatus::NotAuthorized;
    // Posted, so that done runs later here as well, as it does when the server is asked.
    engine::Post([done, status] { done(status, std::nullopt); });
    return;
  }
  Call call{"GET",
            "/v1/boards/" + BoardPath(board->kind) + "?level=" + std::to_string(board->level) +
                "&span=all",
            "",
            true,
            true,
            {}};
  call.done = [done](const Reply& reply) {
    // Pump has used up its tries by now. No answer counts as Timeout, a 401 as a token the server
    // did not take, and the rest as InternalError.
    if (reply.status != 200) {
      done(reply.status < 0      ? ResponseStatus::Timeout
           : reply.status == 401 ? ResponseStatus::NotAuthorized
                                 : ResponseStatus::InternalError,
           std::nullopt);
      return;
    }
    const json body = ParseObject(reply.body);
    std::optional<std::int64_t> own;
    if (body.contains("me") && body["me"].is_object() && body["me"].contains("score") &&
        body["me"]["score"].is_number_integer())
      own = body["me"]["score"].get<std::int64_t>();
    done(ResponseStatus::Success, own);
  };
  Enqueue(std::move(call));
}

void RemoteGamesService::LoadScores(const std::string& leaderboardId,
                                    std::function<void(const ScoreData*)> done) {
  ReadOwnRow(leaderboardId, [this, leaderboardId, done](ResponseStatus status,
                                                        std::optional<std::int64_t> own) {
    // The server's record already includes a match it has just counted. DeliverMatch therefore
    // leaves the value from before the match here, and the first load after it gets that one: with
    // 11 before and 12 on the server, this load gives 11 and the next gives 12.
    const auto before = beforeMatch_.find(leaderboardId);
    if (before != beforeMatch_.end()) {
      // A value of 0 from before the match is given as no score, just as for a player without a
      // row. A failed read keeps its status and gets no value from here.
      if (status == ResponseStatus::Success)
        own = before->second > 0 ? std::optional<std::int64_t>(before->second) : std::nullopt;
      // Good for one load, whether or not that load succeeded.
      beforeMatch_.erase(before);
    }
    Debug("loaded " + leaderboardId + ": " + std::string(ToString(status)));
    // A local value: the pointer given to done is good only during the call, so done must copy
    // what it wants to keep.
    const ScoreData data{status, own};
    if (done) done(&data);
  });
}

void RemoteGamesService::ReportScore(std::int64_t value, const std::string& leaderboardId,
                                     std::function<void(bool)> done) {
  // The server keeps the board from the rounds it checked: a report stands only when the
  // server's own record already says the same.
  ReadOwnRow(leaderboardId, [this, value, leaderboardId, done](ResponseStatus status,
                                                               std::optional<std::int64_t> own) {
    // Nothing is sent to be written. With 40 on the server, a report of 40 is true and one of 41
    // is false; a failed read or a missing row is false too.
    const bool agrees = status == ResponseStatus::Success && own && *own == value;
    Debug("reported " + std::to_string(value) + " on " + leaderboardId +
          (agrees ? ": the server's record" : ": not the server's record"));
    if (done) done(agrees);
  });
}

void RemoteGamesService::UnlockAchievement(const std::string& achievementId,
                                           std::function<void(bool)> done) {
  // An id the game does not register is turned down here without asking the server.
  if (!account_ || !GameRegistration::IsAchievement(achievementId)) {
    engine::Post([done] {
      if (done) done(false);
    });
    return;
  }
  // The server grants achievements from its records; the unlock holds when it did.
  Call call{"GET", "/v1/achievements", "", true, true, {}};
  call.done = [achievementId, done](const Reply& reply) {
    // Stays false when the request fails, so false can mean not granted as well as not known.
    bool unlocked = false;
    const json body = ParseObject(reply.body);
    if (reply.status == 200 && body.contains("achievements") && body["achievements"].is_array())
      for (const json& entry : body["achievements"])
        if (entry.is_object() && entry.value("id", "") == achievementId) unlocked = true;
    if (done) done(unlocked);
  };
  Enqueue(std::move(call));
}

// Opens the screen at once and gives it a loader; a page is asked for when the player picks it.
// This works without an account too, with requests that are not signed.
void RemoteGamesService::ShowLeaderboardsUI() {
  if (!screens_) return;
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  // Indexed by the choice's span, so the order must stay all time, week, day. Being static, it can
  // be used in the loader without a capture.
  static constexpr std::array<const char*, 3> SPANS{"all", "week", "day"};
  auto load = [weak](BoardChoice choice, std::function<void(std::optional<BoardPage>)> done) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    // Role and span come from the screen and are used below as an enum value and an index, so
    // values out of range must stop here. done then runs at once, inside the loader.
    if (!self || choice.role < 0 || choice.role > 3 || choice.span < 0 || choice.span > 2) {
      done(std::nullopt);
      return;
    }
    // The day's board has one span, the day, and names the day it is about in a test run.
    std::string path;
    if (choice.role == 3) {
      path = "/v1/boards/daily?level=" + std::to_string(choice.level);
      if (const std::optional<daily::Day> day = DailyService::SetDay())
        path += "&" + TodayQuery(day);
    } else {
      // The cast relies on BoardKind numbering its kinds as BoardChoice does: 0 high score, 1
      // total matches, 2 ranking.
      path = "/v1/boards/" + BoardPath(static_cast<BoardKind>(choice.role)) +
             "?level=" + std::to_string(choice.level) +
             "&span=" + SPANS[static_cast<std::size_t>(choice.span)];
    }
    // One try only: a page that fails is shown as not reached straight away, and picking it again
    // sends a new request.
    Call call{"GET", path, "", self->account_.has_value(), false, {}};
    // Beside the high-score board, the device's own rounds that no service ranked.
    std::optional<UnrankedRounds::Record> device;
    // Read when the page is asked for and copied into the completion, so the device's rounds do
    // not depend on the server's reply.
    if (choice.role == 0)
      device = self->unranked_.Since(choice.level, SpanStartMs(choice.span, NowMs()));
    call.done = [done, device](const Reply& reply) {
      const json body = ParseObject(reply.body);
      BoardPage page;
      if (device) {
        page.deviceBest = device->best;
        page.deviceRounds = device->rounds;
      }
      // Any reply without a list of entries counts as not reached, not just a missing server. The
      // device's figures are already in the page and go along with it.
      if (reply.status != 200 || !body.contains("entries") || !body["entries"].is_array()) {
        page.reached = false;
        done(std::move(page));
        return;
      }
      auto row = [](const json& r) {
        return BoardEntry{r.value("name", ""), r.value("score", std::int64_t{0}),
                          r.value("rank", 0)};
      };
      for (const json& r : body["entries"])
        if (r.is_object()) page.top.push_back(row(r));
      const json me = body.value("me", json());
      if (body.contains("around") && body["around"].is_array())
        for (const json& r : body["around"]) {
          if (!r.is_object()) continue;
          // The player's row is found by comparing whole objects, so "me" must equal an entry of
          // "around" in each of its fields. The index is the size before the push and counts only
          // the rows kept; a skipped entry does not shift it.
          if (me.is_object() && r == me) page.own = page.around.size();
          page.around.push_back(row(r));
        }
      // These fields belong to the day's board. Without them day stays none and the list of
      // yesterday's rows stays empty.
      if (body.contains("number") && body["number"].is_number_integer())
        page.day = body["number"].get<int>();
      const json yesterday = body.value("yesterday", json());
      if (yesterday.is_object() && yesterday.contains("entries") && yesterday["entries"].is_array())
        for (const json& r : yesterday["entries"])
          if (r.is_object()) page.earlier.push_back(row(r));
      done(std::move(page));
    };
    self->Enqueue(std::move(call));
  };
  screens_->BrowseLeaderboards(account_ ? account_->name : std::string(), load);
}

void RemoteGamesService::ShowAchievementsUI() {
  if (!screens_) return;
  // Taken when the list is asked for, so it carries the name the player had then, even if a rename
  // ahead in the queue changes it.
  const std::string player = account_ ? account_->name : std::string();
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  Call call{"GET", "/v1/achievements", "", true, false, {}};
  call.done = [weak, player](const Reply& reply) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    if (!self || !self->screens_) return;
    const json body = ParseObject(reply.body);
    std::vector<AchievementState> list;
    // Walks the game's own table, not the reply: the list is complete and in the table's order,
    // ids the game does not know are left out, and after a failed request each entry has no unlock
    // time.
    for (const AchievementInfo& entry : GameRegistration::ACHIEVEMENTS) {
      AchievementState state{std::string(entry.id), std::nullopt};
      // The time is stored divided by 1000, so 90000 becomes 90. A listed achievement without a
      // time gets 0, which still counts as unlocked.
      if (reply.status == 200 && body.contains("achievements") && body["achievements"].is_array())
        for (const json& unlocked : body["achievements"])
          if (unlocked.is_object() && unlocked.value("id", "") == entry.id)
            state.unlockedAt = unlocked.value("unlocked_at", std::int64_t{0}) / 1000;
      list.push_back(std::move(state));
    }
    self->screens_->ShowAchievements(player, std::move(list));
  };
  Enqueue(std::move(call));
}

void RemoteGamesService::DealRound(int level, std::function<void(std::optional<RankedDeal>)> done) {
  // A deal waits for nobody: one that finds no server leaves the round unranked.
  Call call{"POST", "/v1/rounds", json{{"level", level}}.dump(), true, false, {}};
  call.done = [this, done](const Reply& reply) {
    const json body = ParseObject(reply.body);
    std::optional<RankedDeal> deal;
    // A missing field or one of the wrong type throws while the deal is being built. The catch
    // turns that into no deal, so a round never starts on half of one.
    try {
      if (reply.status == 201 && body.contains("games") && body["games"].is_array()) {
        deal = RankedDeal{body.at("round").get<std::int64_t>(),
                          body["games"].get<std::vector<std::vector<int>>>(),
                          body.at("duration").get<int>()};
      }
    } catch (const json::exception&) {
      deal.reset();
    }
    if (!deal)
      engine::Log::Warning("Games service: no ranked round (" + std::to_string(reply.status) +
                           "); this one is not ranked");
    else
      Debug("dealt round " + std::to_string(deal->round));
    if (done) done(deal);
  };
  // With a preset name the call is let through even without an account: its sign-up may already be
  // ahead in the queue, and Pump reads the token only when it sends the deal.
  if (!account_ && settings_.presetName.empty()) {
    engine::Post([done] {
      if (done) done(std::nullopt);
    });
    return;
  }
  Enqueue(std::move(call));
}

// The answer has three forms: a dealt round, a note that the day's round was already played, or
// none, after which the round is drawn on this device.
void RemoteGamesService::DealDaily(int level, std::optional<daily::Day> today,
                                   std::function<void(std::optional<DailyAnswer>)> done) {
  json request{{"level", level}};
  if (today) request["today"] = daily::DayText(*today);
  // Like a training deal, it waits for nobody: no server leaves the day's round unranked.
  Call call{"POST", "/v1/daily", request.dump(), true, false, {}};
  call.done = [this, level, done](const Reply& reply) {
    const json body = ParseObject(reply.body);
    std::optional<DailyAnswer> answer;
    try {
      const std::optional<daily::Day> day = body.contains("day") && body["day"].is_string()
                                                ? daily::ParseDay(body["day"].get<std::string>())
                                                : std::nullopt;
      if ((reply.status == 200 || reply.status == 201) && day && body.contains("games") &&
          body["games"].is_array()) {
        DailyAnswer dealt;
        dealt.deal.day = *day;
        // Day numbers start at 1, so a smaller one from the server is raised to 1.
        dealt.deal.dayNumber = std::max(1, body.at("number").get<int>());
        dealt.deal.level = level;
        dealt.deal.games = body["games"].get<std::vector<std::vector<int>>>();
        dealt.deal.ranked = true;
        dealt.deal.round = body.at("round").get<std::int64_t>();
        dealt.durationSeconds = body.at("duration").get<int>();
        dealt.deal.durationSeconds = dealt.durationSeconds;
        // Handed over only when each field has been read; a throw before this line leaves no
        // half-filled round behind.
        answer = std::move(dealt);
      } else if (reply.status == 409 && CodeOf(body) == "already_played") {
        // A 409 with any other code gives none. Here there are no games, and the day and its
        // number are filled in only if the reply has them.
        answer = DailyAnswer{true, {}, 0};
        if (day) answer->deal.day = *day;
        if (body.contains("number") && body["number"].is_number_integer())
          answer->deal.dayNumber = std::max(1, body["number"].get<int>());
      }
    } catch (const json::exception&) {
      answer.reset();
    }
    if (!answer)
      engine::Log::Warning("Games service: no daily round (" + std::to_string(reply.status) +
                           "); the day's round is drawn here, not ranked");
    else if (answer->alreadyPlayed)
      Debug("the day's round at level " + std::to_string(level) + " was played");
    else
      Debug("dealt daily round " + std::to_string(answer->deal.round));
    if (done) done(std::move(answer));
  };
  // The same exception for a preset name as in DealRound.
  if (!account_ && settings_.presetName.empty()) {
    engine::Post([done] {
      if (done) done(std::nullopt);
    });
    return;
  }
  Enqueue(std::move(call));
}

void RemoteGamesService::ReadDailyBoard(int level, std::optional<daily::Day> today,
                                        std::function<void(std::optional<DailyStanding>)> done) {
  std::string path = "/v1/boards/daily?level=" + std::to_string(level);
  if (today) path += "&" + TodayQuery(today);
  // Signed only when there is an account, as the board can be read without one. Unlike a page the
  // player browses, this read is retried.
  Call call{"GET", path, "", account_.has_value(), true, {}};
  call.done = [done](const Reply& reply) {
    const json body = ParseObject(reply.body);
    std::optional<DailyStanding> standing;
    // None is kept for a failed read. A reply whose entries are not a list still gives a standing,
    // with no rows in it.
    if (reply.status == 200 && body.contains("entries")) {
      standing.emplace();
      standing->top = RowsOf(body["entries"]);
      standing->around = RowsOf(body.value("around", json::array()));
      if (body.contains("me") && body["me"].is_object())
        standing->rank = body["me"].value("rank", 0);
      if (body.contains("yesterday") && body["yesterday"].is_object())
        standing->yesterday = RowsOf(body["yesterday"].value("entries", json::array()));
    }
    if (done) done(std::move(standing));
  };
  Enqueue(std::move(call));
}

void RemoteGamesService::ReadDailyStats(std::optional<daily::Day> today,
                                        std::function<void(std::optional<DailyStats>)> done) {
  if (!account_) {
    engine::Post([done] {
      if (done) done(std::nullopt);
    });
    return;
  }
  std::string path = "/v1/daily/stats";
  if (today) path += "?" + TodayQuery(today);
  Call call{"GET", path, "", true, true, {}};
  call.done = [done](const Reply& reply) {
    const json body = ParseObject(reply.body);
    std::optional<DailyStats> stats;
    // All or nothing: one missing or mistyped field drops the whole of the statistics, so a caller
    // never gets a mix of read and unread figures.
    try {
      if (reply.status == 200) {
        DailyStats read;
        read.currentStreak = body.at("current_streak").get<int>();
        read.longestStreak = body.at("longest_streak").get<int>();
        const json& levels = body.at("levels");
        // Stops at the shorter of the two lengths: levels beyond the array are ignored, and places
        // the server does not fill keep the values DailyStats starts with. The histogram is read
        // in the same way.
        for (std::size_t i = 0; i < read.levels.size() && i < levels.size(); ++i) {
          read.levels[i] =
              DailyStats::Level{levels[i].at("rounds").get<int>(), levels[i].at("games").get<int>(),
                                levels[i].at("best").get<std::int64_t>(),
                                levels[i].at("average_seconds").get<double>()};
        }
        const json& bars = body.at("histogram");
        for (std::size_t i = 0; i < read.histogram.size() && i < bars.size(); ++i)
          read.histogram[i] = bars[i].get<int>();
        stats = read;
      }
    } catch (const json::exception&) {
      stats.reset();
    }
    if (done) done(stats);
  };
  Enqueue(std::move(call));
}

void RemoteGamesService::PostRoundResult(const RankedResult& result) {
  json answers = json::array();
  for (const RankedResult::Right& answer : result.answers)
    answers.push_back({{"tokens", answer.tokens}, {"tenths", answer.tenths}});
  json wrong = json::array();
  for (const RankedResult::Wrong& w : result.wrong)
    wrong.push_back({{"game", w.game}, {"tenths", w.tenths}});
  // The body is made into text once and kept so; a later try, even in another run, sends the very
  // same content.
  const Outgoing outgoing{
      result.round, json{{"answers", answers}, {"wrong", wrong}, {"score", result.score}}.dump()};
  // What a past run kept goes first, and once.
  SendOutbox();
  // Added only after SendOutbox, which queues everything in the outbox on its first call. In the
  // other order this result would be queued twice, there and by Deliver.
  outbox_.push_back(outgoing);
  // Saved before the sending, so the result is still there for the next run if the game stops in
  // between.
  SaveOutbox();
  Deliver(outgoing);
}

void RemoteGamesService::PostMatchResult(const MatchResult& result,
                                         std::function<void(MatchAnswer)> done) {
  // Round 0 marks the entry as a match, for the outbox file and for SendOutbox. The body's session
  // and player tell matches apart.
  const Outgoing outgoing{0, json{{"session", result.session},
                                  {"player", result.player},
                                  {"level", result.level},
                                  {"score", result.score}}
                                 .dump()};
  // The same order as in PostRoundResult, for the same reasons: old results, then add, save and
  // send.
  SendOutbox();
  outbox_.push_back(outgoing);
  SaveOutbox();
  DeliverMatch(outgoing, true, std::move(done));
}

void RemoteGamesService::KeepUnrankedRound(int level, std::int64_t score) {
  // The time stored with the round is what the leaderboard page later sets against the start of
  // the chosen span.
  unranked_.Add(UnrankedRounds::Round{level, score, NowMs()});
  Debug("kept an unranked round of level " + std::to_string(level) + " on this device, score " +
        std::to_string(score));
}

void RemoteGamesService::DeliverMatch(const Outgoing& outgoing, bool fresh,
                                      std::function<void(MatchAnswer)> done) {
  Call call{"POST", "/v1/matches/result", outgoing.body, true, true, {}};
  const json sent = ParseObject(outgoing.body);
  // Read back from the body, because a match loaded from the file has nothing else to tell its
  // level. A missing level becomes -1, which the range check further down turns away.
  const int level =
      sent.contains("level") && sent["level"].is_number_integer() ? sent["level"].get<int>() : -1;
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  call.done = [weak, outgoing, level, fresh, done = std::move(done)](const Reply& reply) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    if (!self) return;
    // Pump's tries are used up. The entry is left in outbox_ and in the file, and Kept tells the
    // caller that the match is not lost.
    if (Transient(reply)) {
      engine::Log::Warning("Games service: the match was not delivered; kept for later");
      if (done) done(MatchAnswer::Kept);
      return;
    }
    // Any answer settles it: counted, or refused for good.
    std::erase(self->outbox_, outgoing);
    // Matches all have round 0, so the entry was removed by comparing all of it, not by its number
    // as in Deliver. The file follows before anyone is told.
    self->SaveOutbox();
    const json body = ParseObject(reply.body);
    // A newly counted match needs both a 200 and the values from before it. The rest goes through
    // MatchAnswerOf, where a match counted by an earlier try still ends as Counted but leaves
    // nothing for LoadScores.
    if (reply.status != 200 || !body.contains("before") || !body["before"].is_object()) {
      const std::string code = CodeOf(body);
      const MatchAnswer answer = MatchAnswerOf(reply.status, code);
      if (answer == MatchAnswer::Counted)
        engine::Log::Info("Games service: the match was counted before");
      else
        engine::Log::Warning("Games service: the match was not counted (" +
                             std::to_string(reply.status) + " " + code + ")");
      if (done) done(answer);
      return;
    }
    engine::Log::Info("Games service: match counted, score " +
                      std::to_string(body.value("score", std::int64_t{0})));
    // Only a match just played leaves its earlier values. For one resent from a past run,
    // LoadScores is to give the server's present record. The level is checked because it picks the
    // boards whose ids serve as keys.
    if (fresh && level >= 0 && level <= 2) {
      const json& before = body["before"];
      self->beforeMatch_[std::string(GameRegistration::Board(BoardKind::TOTAL_MATCHES, level))] =
          before.value("total-matches", std::int64_t{0});
      self->beforeMatch_[std::string(GameRegistration::Board(BoardKind::RANKING, level))] =
          before.value("ranking", std::int64_t{0});
    }
    if (done) done(MatchAnswer::Counted);
  };
  Enqueue(std::move(call));
}

void RemoteGamesService::RequestSeatTicket(std::function<void(std::string)> done) {
  // Here done runs at once, inside this call, unlike the other methods that need an account. An
  // empty ticket stands for none, both here and after a refused request.
  if (!account_) {
    if (done) done({});
    return;
  }
  // Matchmaking waits for it: one try, and without it the match is played unbound.
  Call call{"POST", "/v1/matches/tickets", "{}", true, false, {}};
  call.done = [done = std::move(done)](const Reply& reply) {
    const json body = ParseObject(reply.body);
    std::string ticket;
    if (reply.status == 201 && body.contains("ticket") && body["ticket"].is_string())
      ticket = body["ticket"].get<std::string>();
    else
      engine::Log::Warning("Games service: no seat claim for the match (" +
                           std::to_string(reply.status) + " " + CodeOf(body) + ")");
    if (done) done(std::move(ticket));
  };
  Enqueue(std::move(call));
}

void RemoteGamesService::Deliver(const Outgoing& outgoing) {
  Call call{"POST",        "/v1/rounds/" + std::to_string(outgoing.round) + "/result",
            outgoing.body, true,
            true,          {}};
  std::weak_ptr<RemoteGamesService> weak = weak_from_this();
  // The number is enough to find the entry again, since rounds in the outbox have numbers above 0
  // and matches have 0.
  const std::int64_t round = outgoing.round;
  call.done = [weak, round](const Reply& reply) {
    std::shared_ptr<RemoteGamesService> self = weak.lock();
    if (!self) return;
    // Without an answer the result stays for the next run; any answer settles it.
    if (Transient(reply)) {
      engine::Log::Warning("Games service: round " + std::to_string(round) +
                           " not delivered; kept for later");
      return;
    }
    const json body = ParseObject(reply.body);
    // Ranked or refused, the round is settled: both branches lead to the removal below, so a
    // refused result is not sent again.
    if (reply.status == 200)
      engine::Log::Info("Games service: round " + std::to_string(round) + " ranked, score " +
                        std::to_string(body.value("score", std::int64_t{0})));
    else
      engine::Log::Warning("Games service: round " + std::to_string(round) + " refused (" +
                           std::to_string(reply.status) + " " + CodeOf(body) + ")");
    // Takes out each entry with this number; results of other rounds and the matches stay for
    // their own replies.
    std::erase_if(self->outbox_, [round](const Outgoing& o) { return o.round == round; });
    self->SaveOutbox();
  };
  Enqueue(std::move(call));
}
