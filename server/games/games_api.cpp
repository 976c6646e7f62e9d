/*
 * Serves the games API under /v1. Mount ties the games routes to methods through Guard, which
 * meters the caller's address and turns an exception into a counted JSON error, so the methods can
 * throw to refuse. Those that need a player begin with Authenticate, then read the body through
 * helpers that throw on a bad shape. A ranked round is stored by Deal or DealDaily and later
 * checked by Result against that stored copy; a match score must first be claimed from the ledger.
 * Requests run on several threads and share the counters, the limiters and the random generator.
 */
#include "server/games/games_api.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/rules/daily_draw.h"
#include "core/rules/daily_stats.h"
#include "core/rules/display_name.h"
#include "server/games/credentials.h"
#include "server/games/daily_seed.h"
#include "server/games/registration.h"
#include "server/games/round_check.h"

namespace games {

namespace {

using nlohmann::json;

constexpr std::size_t MAX_WRONG_ANSWERS = 10000;
constexpr std::size_t MAX_ANSWER_TOKENS = 41;
constexpr int BOARD_TOP = 10;
// How long a one-time code for a second device lasts.
constexpr std::int64_t LINK_CODE_MS = 10 * 60 * 1000;
constexpr std::int64_t DAY_MS = 86'400'000;
// The store's settings of the daily rounds: the draw's secret (never logged) and day #1.
constexpr std::string_view DAILY_SECRET = "daily_secret";
constexpr std::string_view DAILY_FIRST_DAY = "daily_first_day";

// A moment in the middle of the day, for what is read "as of" a day.
std::int64_t NoonOf(std::int64_t day) {
  // Half a day from either midnight: day 1 gives 86,400,000 + 43,200,000 = 129,600,000, well
  // inside that day.
  return day * DAY_MS + DAY_MS / 2;
}

std::optional<std::string> TodayParam(const httplib::Request& request) {
  if (!request.has_param("today")) return std::nullopt;
  return request.get_param_value("today");
}

int LevelParam(const httplib::Request& request) {
  if (request.has_param("level")) {
    const std::string text = request.get_param_value("level");
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '2') return text[0] - '0';
  }
  throw ApiError(ErrorCode::BAD_LEVEL, "level must be 0, 1 or 2");
}

// Each solved game's time from a round's checked answers: the tenths left before it, less the
// tenths left after.
std::vector<std::int64_t> SolveTenths(const std::string& answers, int durationSeconds) {
  std::vector<std::int64_t> tenths;
  // A text that is not JSON, or has no "answers", gives no times instead of an exception. The
  // names read here are those ResultJson writes, so the two must change together.
  const json parsed = json::parse(answers, nullptr, false);
  if (parsed.is_discarded() || !parsed.contains("answers")) return tenths;
  // Works in tenths of a second left on the clock. With 180 seconds it starts at 1800; answers at
  // 1700 and 1650 give 100 and 50. The clamp turns an answer with more time left than the one
  // before into 0 rather than a negative time.
  std::int64_t before = std::int64_t{durationSeconds} * 10;
  for (const json& answer : parsed["answers"]) {
    const std::int64_t left = answer.value("tenths", std::int64_t{0});
    tenths.push_back(std::max<std::int64_t>(0, before - left));
    before = left;
  }
  return tenths;
}

std::int64_t SystemMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Reply(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

json ErrorBody(ErrorCode code, const std::string& message) {
  return json{{"error", {{"code", InfoOf(code).code}, {"message", message}}}};
}

// The body as a JSON object; strict UTF-8, as the JSON reader checks it.
json Body(const httplib::Request& request) {
  // The flag makes a parse error a discarded value instead of an exception, which Guard would
  // answer as a 500. An empty body, a list or a bare number is refused too, so callers may look up
  // keys at once.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object())
    throw ApiError(ErrorCode::BAD_JSON, "the body is not a JSON object");
  return body;
}

std::int64_t Integer(const json& object, const char* key, std::int64_t low, std::int64_t high,
                     ErrorCode code) {
  // A number with a fraction or exponent, even 5.0, is no integer to the JSON library and is
  // refused. Callers pass a low of 0 or 1, which also stops a number from 2^63 up to 2^64 - 1: it
  // turns negative in the conversion and fails the lower bound.
  const auto value = object.find(key);
  if (value == object.end() || !value->is_number_integer())
    throw ApiError(code, std::string("\"") + key + "\" must be a whole number");
  const std::int64_t number = value->get<std::int64_t>();
  if (number < low || number > high)
    throw ApiError(code, std::string("\"") + key + "\" is out of range");
  return number;
}

// The reference points into the caller's object, or at the static empty list when the key is
// missing, so the object must outlive the loop over it. A missing list thus counts as empty, while
// null or another type is refused.
const json& Array(const json& object, const char* key, std::size_t most) {
  static const json EMPTY = json::array();
  const auto value = object.find(key);
  if (value == object.end()) return EMPTY;
  if (!value->is_array() || value->size() > most)
    throw ApiError(ErrorCode::BAD_RESULT, std::string("\"") + key + "\" must be a short list");
  return *value;
}

// Checks shape and range only; Result hands the outcome to CheckResult next. A round of 5 games
// takes at most 5 answers, and fewer or none pass here.
RoundResult ParseResult(const json& body, std::size_t gamesDealt) {
  RoundResult result;
  for (const json& answer : Array(body, "answers", gamesDealt)) {
    if (!answer.is_object()) throw ApiError(ErrorCode::BAD_RESULT, "an answer is not an object");
    Answer parsed;
    parsed.tenths = Integer(answer, "tenths", 0, 1 << 30, ErrorCode::BAD_RESULT);
    const auto tokens = answer.find("tokens");
    if (tokens == answer.end() || !tokens->is_array() || tokens->size() > MAX_ANSWER_TOKENS)
      throw ApiError(ErrorCode::BAD_RESULT, "an answer needs its \"tokens\"");
    for (const json& token : *tokens) {
      if (!token.is_number_integer() || token.get<std::int64_t>() < -9 ||
          token.get<std::int64_t>() > 1'000'000'000)
        throw ApiError(ErrorCode::BAD_RESULT, "a token is not a game's token");
      parsed.tokens.push_back(token.get<int>());
    }
    result.answers.push_back(std::move(parsed));
  }
  for (const json& wrong : Array(body, "wrong", MAX_WRONG_ANSWERS)) {
    if (!wrong.is_object())
      throw ApiError(ErrorCode::BAD_RESULT, "a wrong answer is not an object");
    result.wrong.push_back(WrongAnswer{
        static_cast<std::size_t>(Integer(wrong, "game", 0, 1 << 30, ErrorCode::BAD_RESULT)),
        Integer(wrong, "tenths", 0, 1 << 30, ErrorCode::BAD_RESULT)});
  }
  result.score = Integer(body, "score", 0, std::int64_t{1} << 50, ErrorCode::BAD_RESULT);
  return result;
}

// Rebuilt from the parsed values, so fields that a client adds of its own do not reach the stored
// answers.
json ResultJson(const RoundResult& result) {
  json answers = json::array();
  for (const Answer& answer : result.answers)
    answers.push_back({{"tokens", answer.tokens}, {"tenths", answer.tenths}});
  json wrong = json::array();
  for (const WrongAnswer& w : result.wrong)
    wrong.push_back({{"game", w.game}, {"tenths", w.tenths}});
  return json{{"answers", answers}, {"wrong", wrong}, {"score", result.score}};
}

json RowJson(const BoardRow& row) {
  return json{{"rank", row.rank}, {"name", row.name}, {"score", row.value}};
}

}  // namespace

// An empty clock falls back to the system's. The limiters share one rate and burst but count
// apart: one by address, the other by token hash.
GamesApi::GamesApi(Store& store, MatchLedger& ledger, const SeatTickets& tickets, LevelLists levels,
                   GamesOptions options, Clock clock)
    : store_(store),
      ledger_(ledger),
      tickets_(tickets),
      levels_(std::move(levels)),
      options_(options),
      clock_(clock ? std::move(clock) : Clock(SystemMs)),
      byAddress_(options_.rate, options_.burst),
      byPlayer_(options_.rate, options_.burst),
      random_(std::random_device{}()) {}

GamesApi::Handler GamesApi::Guard(std::string_view route, Handler handler) {
  // The closure keeps only a view of the route, so callers must pass text that lives as long as
  // the handler; Mount passes literals. It also holds this, so the GamesApi must outlive the
  // handlers it mounts.
  return [this, route, handler = std::move(handler)](const httplib::Request& request,
                                                     httplib::Response& response) {
    try {
      // Taken before the handler runs, so a request that later fails still uses up the address's
      // allowance, and a flood is turned away before the store is asked.
      if (!byAddress_.Take(request.remote_addr))
        throw ApiError(ErrorCode::RATE_LIMITED, "too many requests from this address");
      handler(request, response);
    } catch (const ApiError& error) {
      // ApiError is caught ahead of std::exception, its base through runtime_error; in the other
      // order each refusal would be answered as a 500.
      ++refusals_[static_cast<std::size_t>(error.Code())];
      spdlog::info("games: {} refused ({}): {}", route, InfoOf(error.Code()).code, error.what());
      Reply(response, InfoOf(error.Code()).status, ErrorBody(error.Code(), error.what()));
      if (error.Code() == ErrorCode::BUSY) response.set_header("Retry-After", "1");
    } catch (const std::exception& error) {
      ++refusals_[static_cast<std::size_t>(ErrorCode::INTERNAL)];
      spdlog::error("games: {} failed: {}", route, error.what());
      // The exception's own text goes to the log alone; the client gets a fixed message, so
      // details of the store or of parsing do not leave the server.
      Reply(response, 500, ErrorBody(ErrorCode::INTERNAL, "the games service failed"));
    }
  };
}

void GamesApi::Mount(httplib::Server& http) {
  auto bind = [this](auto method) {
    return
        [this, method](const httplib::Request& q, httplib::Response& r) { (this->*method)(q, r); };
  };
  http.Post("/v1/players", Guard("POST /v1/players", bind(&GamesApi::SignIn)));
  http.Get("/v1/players/me", Guard("GET /v1/players/me", bind(&GamesApi::Me)));
  http.Post("/v1/players/me/name", Guard("POST /v1/players/me/name", bind(&GamesApi::Rename)));
  http.Post("/v1/players/me/codes",
            Guard("POST /v1/players/me/codes", bind(&GamesApi::MakeLinkCode)));
  http.Post("/v1/players/claim", Guard("POST /v1/players/claim", bind(&GamesApi::ClaimLinkCode)));
  http.Post("/v1/rounds", Guard("POST /v1/rounds", bind(&GamesApi::Deal)));
  // At most 18 digits, so the id always fits the 64-bit number that Result reads with std::stoll;
  // a longer one matches no route and gets a 404.
  http.Post(R"(/v1/rounds/(\d{1,18})/result)",
            Guard("POST /v1/rounds/{id}/result", bind(&GamesApi::Result)));
  http.Post("/v1/matches/tickets", Guard("POST /v1/matches/tickets", bind(&GamesApi::SeatTicket)));
  http.Post("/v1/matches/result", Guard("POST /v1/matches/result", bind(&GamesApi::MatchResult)));
  http.Get(R"(/v1/boards/([a-z-]{1,32}))", Guard("GET /v1/boards", bind(&GamesApi::ReadBoard)));
  http.Get("/v1/achievements", Guard("GET /v1/achievements", bind(&GamesApi::ListAchievements)));
  // A browser page may call the API only from an origin given by --cors-origin: its preflight
  // is answered, and every answer to it names the origin.
  http.Options(R"(/v1/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string origin = request.get_header_value("Origin");
    if (!AllowedOrigin(origin)) {
      // Preflights do not pass through Guard, so this refusal is counted and answered here, and
      // they take nothing from the address's allowance.
      ++refusals_[static_cast<std::size_t>(ErrorCode::NOT_ALLOWED_ORIGIN)];
      Reply(response, 403, ErrorBody(ErrorCode::NOT_ALLOWED_ORIGIN, "that origin may not call"));
      return;
    }
    response.status = 204;
    response.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    response.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    response.set_header("Access-Control-Max-Age", "600");
  });
  http.set_post_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        if (request.path.rfind("/v1/", 0) != 0 || !request.has_header("Origin")) return;
        const std::string origin = request.get_header_value("Origin");
        if (!AllowedOrigin(origin)) return;
        // The caller's own origin is named, not a wildcard, so the answer differs from origin to
        // origin; Vary keeps a cache from giving one origin's answer to another.
        response.set_header("Access-Control-Allow-Origin", origin);
        response.set_header("Vary", "Origin");
      });
  http.Post("/v1/daily", Guard("POST /v1/daily", bind(&GamesApi::DealDaily)));
  http.Get("/v1/daily/stats", Guard("GET /v1/daily/stats", bind(&GamesApi::DailyStats)));
  // Answers that httplib makes itself (no route, a body too large) get a JSON error too.
  http.set_error_handler(httplib::Server::HandlerWithResponse(
      [this](const httplib::Request& request,
             httplib::Response& response) -> httplib::Server::HandlerResponse {
        // A body means a handler has already written its error, as Guard does. Without this test
        // that refusal would be counted twice and its code and message replaced by the general
        // ones below.
        if (request.path.rfind("/v1/", 0) != 0 || !response.body.empty())
          return httplib::Server::HandlerResponse::Unhandled;
        // The code only sorts the error for the body and the counter; the status stays as httplib
        // set it, so a 414 goes out as 414 with bad_request.
        const ErrorCode code = response.status == 404   ? ErrorCode::NOT_FOUND
                               : response.status == 413 ? ErrorCode::TOO_LARGE
                                                        : ErrorCode::BAD_REQUEST;
        ++refusals_[static_cast<std::size_t>(code)];
        const int status = response.status;
        Reply(response, status,
              ErrorBody(code, code == ErrorCode::NOT_FOUND   ? "no such request"
                              : code == ErrorCode::TOO_LARGE ? "the body is too large"
                                                             : "the request is malformed"));
        return httplib::Server::HandlerResponse::Handled;
      }));
}

bool GamesApi::AllowedOrigin(const std::string& origin) const {
  return std::find(options_.corsOrigins.begin(), options_.corsOrigins.end(), origin) !=
         options_.corsOrigins.end();
}

Player GamesApi::Authenticate(const httplib::Request& request) {
  if (!request.has_header("Authorization"))
    throw ApiError(ErrorCode::UNAUTHORIZED, "a bearer token is needed");
  const std::optional<std::string> token = BearerToken(request.get_header_value("Authorization"));
  std::optional<Player> player;
  if (token) {
    // The bucket is keyed by the hash, so the limiter is not given the token itself, and it is
    // asked before the store, so one token sent in a loop soon stops costing lookups. A header
    // without a well-formed token takes from no bucket here.
    const std::string hash = HashToken(*token);
    if (!byPlayer_.Take(hash))
      throw ApiError(ErrorCode::RATE_LIMITED, "too many requests with this token");
    player = store_.PlayerByTokenHash(hash);
  }
  if (!player) throw ApiError(ErrorCode::UNAUTHORIZED, "the bearer token is not a player's");
  return *player;
}

void GamesApi::SignIn(const httplib::Request& request, httplib::Response& response) {
  const json body = Body(request);
  const auto name = body.find("name");
  std::optional<std::string> clean;
  // The type is tested first because get<std::string> throws on another type, which Guard would
  // report as a 500. A missing name, a number and a name that the cleaning rejects all end in
  // BAD_NAME.
  if (name != body.end() && name->is_string()) clean = CleanDisplayName(name->get<std::string>());
  if (!clean) throw ApiError(ErrorCode::BAD_NAME, "a name is 1 to 20 letters, digits or blanks");
  // The plain token appears only in this answer; the store gets its hash, so a player who loses
  // the token cannot be told it again.
  const std::string token = NewToken();
  const Player player = store_.CreatePlayer(*clean, HashToken(token), clock_());
  ++playersCreated_;
  spdlog::info("games: player {} signed in", player.id);
  Reply(response, 201, json{{"id", player.id}, {"name", player.name}, {"token", token}});
}

void GamesApi::Me(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  Reply(response, 200, json{{"id", player.id}, {"name", player.name}});
}

void GamesApi::Rename(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const json body = Body(request);
  const auto name = body.find("name");
  std::optional<std::string> clean;
  if (name != body.end() && name->is_string()) clean = CleanDisplayName(name->get<std::string>());
  if (!clean) throw ApiError(ErrorCode::BAD_NAME, "a name is 1 to 20 letters, digits or blanks");
  const Player renamed = store_.Rename(player.id, *clean);
  Reply(response, 200, json{{"id", renamed.id}, {"name", renamed.name}});
}

void GamesApi::MakeLinkCode(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const std::string code = NewLinkCode();
  // The code is hashed like a token before it is stored. The store gets an absolute time in
  // milliseconds, the client a duration in seconds: 600,000 / 1000 = 600.
  store_.CreateLinkCode(player.id, HashToken(code), clock_() + LINK_CODE_MS);
  Reply(response, 201, json{{"code", code}, {"expires_in", LINK_CODE_MS / 1000}});
}

// Needs no bearer token: the code itself leads to the player. A code of the wrong length and one
// the store does not accept get the same answer, so the reply does not tell which it was.
void GamesApi::ClaimLinkCode(const httplib::Request& request, httplib::Response& response) {
  const json body = Body(request);
  const auto code = body.find("code");
  if (code == body.end() || !code->is_string() || code->get<std::string>().size() != 10)
    throw ApiError(ErrorCode::NO_CODE, "no such code, or it has expired");
  const std::string token = NewToken();
  const std::optional<Player> player =
      store_.ClaimLinkCode(HashToken(code->get<std::string>()), HashToken(token), clock_());
  if (!player) throw ApiError(ErrorCode::NO_CODE, "no such code, or it has expired");
  spdlog::info("games: player {} signed in on another device", player->id);
  Reply(response, 201, json{{"id", player->id}, {"name", player->name}, {"token", token}});
}

void GamesApi::Deal(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const int level = static_cast<int>(Integer(Body(request), "level", 0, 2, ErrorCode::BAD_LEVEL));
  if (!levels_.Has(level))
    throw ApiError(ErrorCode::NO_LEVELS, "this server has no games for that level");
  const std::vector<TokenList>& list = levels_.games[static_cast<std::size_t>(level)];
  // Indices are shuffled, not the lists themselves, because levels_ is shared by all requests and
  // must stay as it is. Each index occurs once, so a round does not repeat an entry: a list of 200
  // and a deal of 50 gives 50 different entries, a list of 30 gives all 30.
  std::vector<std::size_t> order(list.size());
  std::iota(order.begin(), order.end(), 0);
  {
    // std::shuffle advances the generator, so two requests at once would race on it; the lock
    // covers just the shuffle.
    std::lock_guard lock(randomMutex_);
    std::shuffle(order.begin(), order.end(), random_);
  }
  order.resize(std::min(order.size(), options_.dealSize));
  json games = json::array();
  for (std::size_t index : order) games.push_back(list[index]);
  const int duration = levels_.durationSeconds[static_cast<std::size_t>(level)];
  const std::int64_t id = store_.CreateRound(player.id, level, games.dump(), duration, clock_());
  ++roundsDealt_;
  Reply(response, 201,
        json{{"round", id}, {"level", level}, {"games", games}, {"duration", duration}});
}

void GamesApi::Result(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const std::int64_t id = std::stoll(request.matches[1].str());
  const std::optional<DealtRound> round = store_.Round(id);
  if (!round) throw ApiError(ErrorCode::NO_ROUND, "no round of that number was dealt");
  if (round->player != player.id)
    throw ApiError(ErrorCode::NOT_YOUR_ROUND, "the round was dealt to another player");
  // An early answer that spares the parsing. It cannot settle the matter alone: two results for
  // one round may both pass here, which is why an empty return of ScoreRound is refused as well.
  if (round->scored) throw ApiError(ErrorCode::ALREADY_SCORED, "the round has its result");
  DealtGames deal{round->level, {}, round->durationSeconds, round->dealtAtMs};
  for (const json& game : json::parse(round->games)) deal.games.push_back(game.get<TokenList>());
  const RoundResult result = ParseResult(Body(request), deal.games.size());
  const std::int64_t now = clock_();
  // No return value is looked at, so a refusal has to leave CheckResult as an exception, before
  // anything is stored.
  CheckResult(deal, result, now, options_.resultSlackMs);
  const std::optional<Scored> scored = store_.ScoreRound(
      CheckedRound{id, player.id, round->level, result.score, ResultJson(result).dump(), now});
  if (!scored) throw ApiError(ErrorCode::ALREADY_SCORED, "the round has its result");
  ++roundsScored_;
  spdlog::info("games: round {} of player {} scored {}", id, player.id, result.score);
  json answer{{"round", id},
              {"score", result.score},
              {"best", scored->best},
              {"achievements", scored->granted}};
  // A daily round: its day and its rank on that day's board.
  if (const std::optional<std::int64_t> day = store_.DailyDayOf(id)) {
    // The last argument asks for no top rows, only the player's own. The round's own day is used,
    // so a round dealt before midnight and finished after it still ranks on the day it was dealt
    // for.
    const BoardPage page =
        store_.ReadBoard(Board::DAILY, round->level, Span::DAY, NoonOf(*day), player.id, 0);
    answer["daily"] = {{"day", daily::DayText(*day)},
                       {"number", DayNumber(*day)},
                       {"rank", page.me ? json(page.me->rank) : json(nullptr)}};
  }
  Reply(response, 200, answer);
}

void GamesApi::SeatTicket(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const std::int64_t expires = clock_() + SeatTickets::LIFETIME_MS;
  Reply(response, 201, json{{"ticket", tickets_.Issue(player.id, expires)}, {"expires", expires}});
}

void GamesApi::MatchResult(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const json body = Body(request);
  const auto session = body.find("session");
  if (session == body.end() || !session->is_string() || session->get<std::string>().empty() ||
      session->get<std::string>().size() > 64)
    throw ApiError(ErrorCode::BAD_RESULT, "\"session\" must be the match's session id");
  const auto seat =
      static_cast<std::int32_t>(Integer(body, "player", 1, 1 << 30, ErrorCode::BAD_RESULT));
  const int level = static_cast<int>(Integer(body, "level", 0, 2, ErrorCode::BAD_LEVEL));
  const std::int64_t score =
      Integer(body, "score", 0, std::int64_t{1} << 50, ErrorCode::BAD_RESULT);
  MatchLedger::Final final;
  // The claim comes before the store is written: only CLAIMED leaves the switch, and the other
  // outcomes throw, so nothing is recorded without a claim. Claim is given final to fill, and it
  // is read only after CLAIMED.
  switch (ledger_.Claim(session->get<std::string>(), seat, player.id, score, final)) {
    case SeatClaim::NOT_CARRIED:
      throw ApiError(ErrorCode::NOT_CARRIED, "the relay carried no score of that player there");
    case SeatClaim::NOT_YOUR_SEAT:
      throw ApiError(ErrorCode::NOT_YOUR_SEAT, "that seat of the match is another player's");
    case SeatClaim::OTHER_SCORE:
      throw ApiError(ErrorCode::NOT_CARRIED, "the relay carried another final score");
    case SeatClaim::CLAIMED_BEFORE:
      throw ApiError(ErrorCode::ALREADY_SCORED, "the match has its result");
    case SeatClaim::BUSY:
      throw ApiError(ErrorCode::BUSY,
                     "the relay has not carried that score yet and no more results may wait for "
                     "it now; ask again in a moment");
    case SeatClaim::CLAIMED:
      break;
  }
  // A draw counts as won: 40 against 40 gives true.
  const bool won = final.score >= final.opponent;
  const MatchRecorded recorded =
      store_.RecordMatch(CheckedMatch{player.id, level, score, won, clock_()});
  ++matchesRecorded_;
  spdlog::info("games: a match of player {} scored {}", player.id, score);
  Reply(
      response, 200,
      json{{"score", score},
           {"won", won},
           {"before",
            {{"total-matches", recorded.totalBefore}, {"ranking", recorded.rankingBefore}}},
           {"after", {{"total-matches", recorded.totalAfter}, {"ranking", recorded.rankingAfter}}},
           {"achievements", recorded.granted}});
}

void GamesApi::ReadBoard(const httplib::Request& request, httplib::Response& response) {
  const std::optional<Board> board = Registration::BoardNamed(request.matches[1].str());
  if (!board) throw ApiError(ErrorCode::NOT_FOUND, "no board of that name");
  std::optional<Player> player;
  // The token is optional here, but one that is sent must be good: a bad header is refused, not
  // read as a guest's request.
  if (request.has_header("Authorization")) player = Authenticate(request);
  const int level = LevelParam(request);
  const bool daily = *board == Board::DAILY;
  const std::string spanName = request.has_param("span") ? request.get_param_value("span")
                               : daily                   ? "day"
                                                         : "all";
  const std::optional<Span> span = Registration::SpanNamed(spanName);
  if (!span) throw ApiError(ErrorCode::BAD_SPAN, "span must be all, week or day");
  if (daily && *span != Span::DAY)
    throw ApiError(ErrorCode::BAD_SPAN, "the daily board is a day's: its span is day");
  const std::optional<std::int64_t> me =
      player ? std::optional<std::int64_t>(player->id) : std::nullopt;
  // The daily board is of the day the request is about; the others of the server's today.
  const std::int64_t day = daily ? RequestDay(TodayParam(request)) : 0;
  // An instant at noon makes the day span fall on the wanted day, also for a past or named one.
  // Other boards use the clock and do not read the today parameter.
  const std::int64_t now = daily ? NoonOf(day) : clock_();
  const BoardPage page = store_.ReadBoard(*board, level, *span, now, me, BOARD_TOP);
  json body{{"board", Registration::NameOf(*board)},
            {"level", level},
            {"span", Registration::NameOf(*span)},
            {"entries", json::array()}};
  for (const BoardRow& row : page.top) body["entries"].push_back(RowJson(row));
  // Guests get neither field. For a player, a null "me" means there is no row of theirs on this
  // board and span.
  if (player) {
    body["me"] = page.me ? RowJson(*page.me) : json(nullptr);
    body["around"] = json::array();
    for (const BoardRow& row : page.around) body["around"].push_back(RowJson(row));
  }
  if (daily) {
    body["day"] = daily::DayText(day);
    body["number"] = DayNumber(day);
    const BoardPage before = store_.ReadBoard(*board, level, *span, NoonOf(day - 1), me, BOARD_TOP);
    json yesterday{{"day", daily::DayText(day - 1)},
                   {"number", DayNumber(day - 1)},
                   {"entries", json::array()}};
    for (const BoardRow& row : before.top) yesterday["entries"].push_back(RowJson(row));
    body["yesterday"] = yesterday;
  }
  Reply(response, 200, body);
}

std::int64_t GamesApi::RequestDay(const std::optional<std::string>& named) const {
  if (!named) return daily::DayOfMillis(clock_());
  // Refused even when the date is right, and not silently ignored, so a client is not given
  // another day than the one it named.
  if (!options_.testClock)
    throw ApiError(ErrorCode::TEST_CLOCK_OFF,
                   "this server takes no day from a request (it runs without --test-clock)");
  const std::optional<daily::Day> day = daily::ParseDay(*named);
  if (!day) throw ApiError(ErrorCode::BAD_DAY, "\"today\" must be a date YYYY-MM-DD");
  return *day;
}

int GamesApi::DayNumber(std::int64_t day) {
  // The day itself is offered as the first day, so if it is taken the numbering starts there. A
  // setting that does not parse as a date also makes the given day its own first day, instead of
  // failing.
  const std::optional<daily::Day> first =
      daily::ParseDay(store_.Setting(DAILY_FIRST_DAY, daily::DayText(day)));
  return daily::DayNumber(day, first.value_or(day));
}

void GamesApi::DealDaily(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const json body = Body(request);
  const int level = static_cast<int>(Integer(body, "level", 0, 2, ErrorCode::BAD_LEVEL));
  std::optional<std::string> named;
  if (const auto today = body.find("today"); today != body.end()) {
    if (!today->is_string()) throw ApiError(ErrorCode::BAD_DAY, "\"today\" must be a date");
    named = today->get<std::string>();
  }
  const std::int64_t day = RequestDay(named);
  if (!levels_.Has(level))
    throw ApiError(ErrorCode::NO_LEVELS, "this server has no games for that level");
  const int number = DayNumber(day);
  // The same games for every player of the day and level; without the secret nobody can
  // draw tomorrow's.
  const std::vector<TokenList>& list = levels_.games[static_cast<std::size_t>(level)];
  // NewToken runs on each call, but its value is only an offer: the draw stays the same for
  // everyone just as long as Setting keeps returning one stored secret.
  const std::string secret = store_.Setting(DAILY_SECRET, NewToken());
  json games = json::array();
  for (std::size_t index :
       daily::Draw(list.size(), options_.dailySize, DailySeed(secret, day, level)))
    games.push_back(list[index]);
  const int duration = levels_.durationSeconds[static_cast<std::size_t>(level)];
  const DailyDealt dealt =
      store_.DealDaily(player.id, level, day, games.dump(), duration, clock_());
  if (dealt.scored) {
    // The refusal names the round and the day, so that the game can say which day's practice
    // it is.
    ++refusals_[static_cast<std::size_t>(ErrorCode::ALREADY_PLAYED)];
    // Written here and not thrown, since an ApiError carries just a code and a message; for the
    // same reason the counter is raised by hand and Guard logs nothing.
    json refusal = ErrorBody(ErrorCode::ALREADY_PLAYED, "the day's round at this level was played");
    refusal["round"] = dealt.round;
    refusal["day"] = daily::DayText(day);
    refusal["number"] = number;
    Reply(response, 409, refusal);
    return;
  }
  // A repeated request before the result gets the round already dealt: status 200, not counted
  // again. The answer takes games and duration from the store's record, not from the draw above,
  // which may differ if the level lists have changed since.
  if (dealt.fresh) ++roundsDealt_;
  Reply(response, dealt.fresh ? 201 : 200,
        json{{"round", dealt.round},
             {"level", level},
             {"day", daily::DayText(day)},
             {"number", number},
             {"games", json::parse(dealt.games)},
             {"duration", dealt.durationSeconds}});
}

void GamesApi::DailyStats(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  const std::int64_t today = RequestDay(TodayParam(request));
  std::vector<daily::Played> played;
  for (const DailyScored& round : store_.DailyRounds(player.id))
    played.push_back(daily::Played{round.day, round.level, round.score,
                                   SolveTenths(round.answers, round.durationSeconds)});
  const daily::Stats stats = daily::CountStats(played, today);
  json levels = json::array();
  // The entries carry no level number; a client knows the level by the position, so the order must
  // stay.
  for (const daily::Stats::Level& level : stats.levels)
    levels.push_back({{"rounds", level.rounds},
                      {"games", level.games},
                      {"best", level.best},
                      {"average_seconds", level.averageSeconds}});
  Reply(response, 200,
        json{{"day", daily::DayText(today)},
             {"current_streak", stats.currentStreak},
             {"longest_streak", stats.longestStreak},
             {"levels", levels},
             {"bar_limits", daily::Stats::BAR_LIMITS},
             {"histogram", stats.histogram}});
}

void GamesApi::ListAchievements(const httplib::Request& request, httplib::Response& response) {
  const Player player = Authenticate(request);
  json list = json::array();
  for (const Unlocked& unlocked : store_.Achievements(player.id))
    list.push_back({{"id", unlocked.id}, {"unlocked_at", unlocked.atMs}});
  Reply(response, 200, json{{"achievements", list}});
}

std::string GamesApi::RenderMetrics() const {
  std::string out =
      "# HELP tallino_games_refusals_total Games API requests refused, by code.\n"
      "# TYPE tallino_games_refusals_total counter\n";
  // Prints each code, also those still at 0, so a series exists before its first refusal. The
  // index runs through ERRORS and refusals_ alike, so both must keep the order of ErrorCode.
  for (std::size_t i = 0; i < ERROR_CODE_COUNT; ++i)
    out += "tallino_games_refusals_total{reason=\"" + std::string(ERRORS[i].code) + "\"} " +
           std::to_string(refusals_[i].load()) + "\n";
  // Appends to out by reference, with HELP and TYPE ahead of the value. The counters are read one
  // after another while requests go on, so they need not belong to one moment.
  auto counter = [&](const char* name, const char* help, std::uint64_t value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " counter\n" + name +
           " " + std::to_string(value) + "\n";
  };
  counter("tallino_games_players_created_total", "Players signed in for the first time.",
          playersCreated_);
  counter("tallino_games_rounds_dealt_total", "Ranked rounds dealt.", roundsDealt_);
  counter("tallino_games_rounds_scored_total", "Ranked round results accepted.", roundsScored_);
  counter("tallino_games_matches_recorded_total", "Match results accepted.", matchesRecorded_);
  // A gauge, since the number waiting can fall again; the counters above only ever rise.
  out +=
      "# HELP tallino_games_match_results_waiting Match results that wait for the relay's news.\n"
      "# TYPE tallino_games_match_results_waiting gauge\n"
      "tallino_games_match_results_waiting " +
      std::to_string(ledger_.Waiting()) + "\n";
  return out;
}

}  // namespace games
