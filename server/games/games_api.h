#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "server/games/errors.h"
#include "server/games/levels.h"
#include "server/games/match_ledger.h"
#include "server/games/rate_limit.h"
#include "server/games/seat_ticket.h"
#include "server/games/store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace games {

struct GamesOptions {
  // How much sooner than the round's end by the server's clock a result may come.
  std::int64_t resultSlackMs = 1000;
  // Games in one deal, at most: more than anyone solves in a round.
  std::size_t dealSize = 200;
  // Requests a second, on average and at once, from one address and from one player.
  double rate = 20;
  double burst = 40;
  // Origins whose pages may call the API from a browser (CORS); none: no browser page may.
  std::vector<std::string> corsOrigins;
  // Games in a day's round, drawn from the level's list.
  std::size_t dailySize = 30;
  // Requests may name the day they are about ("today"), for tests; refused otherwise.
  bool testClock = false;
};

// The games service's HTTP JSON API under /v1/ (docs/api.md): sign-in, dealt rounds and their
// checked results, boards and achievements. Its handlers run on the HTTP server's threads; the
// store serializes what must be.
class GamesApi {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since 1970

  GamesApi(Store& store, MatchLedger& ledger, const SeatTickets& tickets, LevelLists levels,
           GamesOptions options, Clock clock = {});

  // Adds the routes, and JSON errors for /v1/ answers that would have none.
  void Mount(httplib::Server& http);
  // The Prometheus text of the API's counters.
  std::string RenderMetrics() const;

 private:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  Handler Guard(std::string_view route, Handler handler);
  Player Authenticate(const httplib::Request& request);
  bool AllowedOrigin(const std::string& origin) const;

  void SignIn(const httplib::Request& request, httplib::Response& response);
  void Me(const httplib::Request& request, httplib::Response& response);
  void Rename(const httplib::Request& request, httplib::Response& response);
  void MakeLinkCode(const httplib::Request& request, httplib::Response& response);
  void ClaimLinkCode(const httplib::Request& request, httplib::Response& response);
  void Deal(const httplib::Request& request, httplib::Response& response);
  void Result(const httplib::Request& request, httplib::Response& response);
  void SeatTicket(const httplib::Request& request, httplib::Response& response);
  void MatchResult(const httplib::Request& request, httplib::Response& response);
  void ReadBoard(const httplib::Request& request, httplib::Response& response);
  void DealDaily(const httplib::Request& request, httplib::Response& response);
  void DailyStats(const httplib::Request& request, httplib::Response& response);
  // The UTC day a request is about: today by the server's clock, or the day it names (a body's
  // or a query's "today") on a server with a test clock.
  std::int64_t RequestDay(const std::optional<std::string>& named) const;
  // The day's number: #1 is the first day the server dealt a daily round for.
  int DayNumber(std::int64_t day);
  void ListAchievements(const httplib::Request& request, httplib::Response& response);

  Store& store_;
  MatchLedger& ledger_;
  const SeatTickets& tickets_;
  LevelLists levels_;
  GamesOptions options_;
  Clock clock_;
  RateLimit byAddress_;
  RateLimit byPlayer_;
  std::mutex randomMutex_;
  std::mt19937_64 random_;
  std::array<std::atomic<std::uint64_t>, ERROR_CODE_COUNT> refusals_{};
  std::atomic<std::uint64_t> playersCreated_{0};
  std::atomic<std::uint64_t> roundsDealt_{0};
  std::atomic<std::uint64_t> roundsScored_{0};
  std::atomic<std::uint64_t> matchesRecorded_{0};
};

}  // namespace games
