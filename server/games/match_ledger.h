#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "server/games/store.h"

namespace games {

// How a claim of a score not carried (yet) waits for news: `carry` at most, and no more than
// `most` claims at once, since each holds one of the HTTP server's threads while it waits.
struct ClaimWaits {
  std::chrono::milliseconds carry{2000};
  std::size_t most = 16;
};

// The running scores the relay carried in each match, as the REFRESHSCORE messages
// ("REFRESHSCORE:count;score") told them, and the accounts bound to the seats: a player's final
// score is the last one the relay carried for that seat in that session, claimed once by the
// seat's account. A session is known by its identity on the relay, never by its name, which a
// later room of the same code takes again. The relay hands over every text it carried; this reads
// only those. What it hears it keeps in the store (a thread of its own writes it, so the relay
// never waits on the store), and a claim reads the store, so a restart of the server keeps the
// check. Safe from the relay's thread and the API's at once.
class MatchLedger {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since 1970
  // How long the store keeps a seat no news came for.
  static constexpr std::int64_t KEEP_MS = 7LL * 86'400'000;
  explicit MatchLedger(Store& store, ClaimWaits waits = {}, Clock clock = {});
  // Writes what it still holds.
  ~MatchLedger();
  MatchLedger(const MatchLedger&) = delete;
  MatchLedger& operator=(const MatchLedger&) = delete;

  // A text the relay carried from seat `player` of the session of that identity.
  void Carried(const std::string& session, std::int32_t player, std::string_view text);
  // The seat `player` of the session was taken by the account `account`.
  void Seated(const std::string& session, std::int32_t player, std::int64_t account);

  struct Final {
    std::int64_t score = 0;
    std::int64_t opponent = 0;  // the best last score of the others, 0 when none was carried
  };
  // Claims the final `score` of seat `player` for the account `account`, once: only when it is
  // the last one carried and the seat is the account's. A player's result may come a moment
  // before the relay has carried its last running score: a claim of a score not carried (yet)
  // is tried again as news comes, for `ClaimWaits::carry` at most. BUSY when it would wait while
  // `ClaimWaits::most` others do, or once the waits ended: nothing was claimed, a later try may be.
  SeatClaim Claim(const std::string& session, std::int32_t player, std::int64_t account,
                  std::int64_t score, Final& final);
  // Claims that wait now, for /metrics.
  std::size_t Waiting() const;
  // The server stops: the claims that wait answer BUSY at once, and later ones wait no more.
  void EndWaits();

  // Writes what it holds now.
  void Flush();

 private:
  using Key = std::pair<std::string, std::int32_t>;
  void Hear(const std::string& session, std::int32_t player, std::optional<std::int64_t> score,
            std::optional<std::int64_t> account);
  // False when the store failed; what it held waits for the next try.
  bool Write();
  void Run();

  Store& store_;
  const ClaimWaits waits_;
  Clock clock_;
  std::mutex writing_;  // one batch at a time, in the order heard
  mutable std::mutex mutex_;
  std::condition_variable heard_;       // the writer's
  std::condition_variable news_;        // the waiting claims'
  std::multiset<std::string> awaited_;  // the sessions of the claims that wait
  std::uint64_t newsCount_ = 0;         // news heard of those sessions
  std::size_t waiting_ = 0;             // the claims that wait, `ClaimWaits::most` at most
  bool waitsEnded_ = false;
  std::map<Key, SeatNews> pending_;
  std::vector<SeatNews> bindings_;  // accounts that joined, in order
  std::int64_t nextForget_ = 0;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace games
