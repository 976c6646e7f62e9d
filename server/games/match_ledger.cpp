#include "server/games/match_ledger.h"

#include <charconv>
#include <chrono>

#include <spdlog/spdlog.h>

namespace games {

namespace {

constexpr std::string_view REFRESH = "REFRESHSCORE:";

// The score of "REFRESHSCORE:count;score", or none for any other text.
std::optional<std::int64_t> RefreshedScore(std::string_view text) {
  if (text.substr(0, REFRESH.size()) != REFRESH) return std::nullopt;
  text.remove_prefix(REFRESH.size());
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  auto whole = [](std::string_view digits, std::int64_t& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
  };
  std::int64_t count = 0, score = 0;
  if (!whole(text.substr(0, semicolon), count) || !whole(text.substr(semicolon + 1), score))
    return std::nullopt;
  if (count < 0 || score < 0) return std::nullopt;
  return score;
}

std::int64_t SystemMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Scores that arrive close together go to the store in one batch.
constexpr auto BATCH_WAIT = std::chrono::milliseconds(20);

}  // namespace

MatchLedger::MatchLedger(Store& store, ClaimWaits waits, Clock clock)
    : store_(store), waits_(waits), clock_(clock ? std::move(clock) : Clock(SystemMs)) {
  writer_ = std::thread([this] { Run(); });
}

MatchLedger::~MatchLedger() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  heard_.notify_one();
  writer_.join();
}

void MatchLedger::Carried(const std::string& session, std::int32_t player, std::string_view text) {
  if (const std::optional<std::int64_t> score = RefreshedScore(text))
    Hear(session, player, score, std::nullopt);
}

void MatchLedger::Seated(const std::string& session, std::int32_t player, std::int64_t account) {
  Hear(session, player, std::nullopt, account);
}

void MatchLedger::Hear(const std::string& session, std::int32_t player,
                       std::optional<std::int64_t> score, std::optional<std::int64_t> account) {
  SeatNews news{session, player, score, account, clock_()};
  bool awaited = false;
  {
    std::lock_guard lock(mutex_);
    if (account) {
      bindings_.push_back(std::move(news));
    } else {
      // Only a seat's last score matters: a newer one replaces what waits.
      pending_[{session, player}] = std::move(news);
    }
    awaited = awaited_.count(session) != 0;
    if (awaited) ++newsCount_;
  }
  heard_.notify_one();
  if (awaited) news_.notify_all();
}

bool MatchLedger::Write() {
  std::lock_guard order(writing_);
  std::vector<SeatNews> batch;
  {
    std::lock_guard lock(mutex_);
    // A seat's account goes first: its score may come in the same batch.
    batch = std::move(bindings_);
    bindings_.clear();
    for (auto& [key, news] : pending_) batch.push_back(std::move(news));
    pending_.clear();
  }
  const std::int64_t now = clock_();
  try {
    store_.KeepSeats(batch);
    if (now >= nextForget_) {
      store_.ForgetSeats(now - KEEP_MS);
      nextForget_ = now + 60'000;
    }
    return true;
  } catch (const std::exception& error) {
    spdlog::error("games: the match ledger could not keep {} seats: {}", batch.size(),
                  error.what());
    // Kept for the next batch, unless newer news of the seat came meanwhile.
    std::lock_guard lock(mutex_);
    std::vector<SeatNews> bindings;
    for (SeatNews& news : batch) {
      if (news.player)
        bindings.push_back(std::move(news));
      else
        pending_.try_emplace({news.session, news.seat}, std::move(news));
    }
    bindings.insert(bindings.end(), std::make_move_iterator(bindings_.begin()),
                    std::make_move_iterator(bindings_.end()));
    bindings_ = std::move(bindings);
    return false;
  }
}

void MatchLedger::Flush() {
  Write();
}

void MatchLedger::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    heard_.wait(lock, [&] { return stopping_ || !pending_.empty() || !bindings_.empty(); });
    const bool last = stopping_;
    if (!last) heard_.wait_for(lock, BATCH_WAIT, [&] { return stopping_; });
    lock.unlock();
    const bool written = Write();
    lock.lock();
    if (last) return;
    // A store that fails is tried again a second later.
    if (!written) heard_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
  }
}

SeatClaim MatchLedger::Claim(const std::string& session, std::int32_t player, std::int64_t account,
                             std::int64_t score, Final& final) {
  const auto until = std::chrono::steady_clock::now() + waits_.carry;
  // Awaited while the claim runs, and counted among the waiting once it waits, however it ends.
  struct Awaiting {
    MatchLedger& ledger;
    std::multiset<std::string>::iterator at;
    bool waits = false;
    ~Awaiting() {
      std::lock_guard lock(ledger.mutex_);
      ledger.awaited_.erase(at);
      if (waits) --ledger.waiting_;
    }
  };
  std::unique_lock first(mutex_);
  Awaiting awaiting{*this, awaited_.insert(session)};
  first.unlock();
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      seen = newsCount_;
    }
    // What the relay told before the claim is in the store first.
    Write();
    const SeatClaimed claimed = store_.ClaimSeat(session, player, account, score);
    final = Final{score, claimed.opponent};
    const bool carriedYet =
        claimed.outcome != SeatClaim::NOT_CARRIED && claimed.outcome != SeatClaim::OTHER_SCORE;
    if (carriedYet || std::chrono::steady_clock::now() >= until) return claimed.outcome;
    std::unique_lock lock(mutex_);
    if (waitsEnded_) return SeatClaim::BUSY;
    if (!awaiting.waits) {
      // Past the cap the claim answers at once: waits never hold every thread of the server.
      if (waiting_ >= waits_.most) return SeatClaim::BUSY;
      ++waiting_;
      awaiting.waits = true;
    }
    if (!news_.wait_until(lock, until, [&] { return waitsEnded_ || newsCount_ != seen; }))
      return claimed.outcome;
    if (waitsEnded_) return SeatClaim::BUSY;
  }
}

std::size_t MatchLedger::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void MatchLedger::EndWaits() {
  {
    std::lock_guard lock(mutex_);
    waitsEnded_ = true;
  }
  news_.notify_all();
}

}  // namespace games
