/*
 * Keeps the current session behind one replaceable pointer: Instance hands out the object and
 * Renew swaps in a new one. The session's list is replaced through SetGames, which logs it and
 * stores an empty list in place of null. The player's solution grows by AddSolutionItem until
 * CheckSolution tests its shape and has EquationSolver compute the left side.
 */
#include "core/rules/game_manager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <numeric>
#include <utility>
#include <vector>

#include "core/rules/equation_solver.h"
#include "core/rules/logger.h"
#include "engine/random.h"

namespace {

std::unique_ptr<GameManager>& Current() {
  static std::unique_ptr<GameManager> current = std::make_unique<GameManager>();
  return current;
}

// The local date and time as a tick count (100 ns since 0001-01-01), low 32 bits.
std::uint32_t LocalTimeTicks() {
  using namespace std::chrono;
  constexpr std::int64_t TICKS_TO_UNIX_EPOCH = 621355968000000000LL;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch()).count();
  // Nanoseconds become 100 ns ticks, and the zone's offset in seconds becomes ticks too: one hour
  // adds 36,000,000,000.
  std::int64_t ticks = TICKS_TO_UNIX_EPOCH + sinceEpoch / 100 + local.tm_gmtoff * 10'000'000LL;
  return static_cast<std::uint32_t>(ticks);
}

}  // namespace

GameManager& GameManager::Instance() {
  return *Current();
}

void GameManager::Renew() {
  auto next = std::make_unique<GameManager>();
  next->level = Current()->level;
  next->GameType = Current()->GameType;
  // Destroys the old session, so level and GameType must be copied before this, and references
  // from Instance end here.
  Current() = std::move(next);
}

void GameManager::SetGames(GameListPtr value) {
  if (!value) value = std::make_shared<GameList>();
  Logger::Log("Updating GameManager.games: " + ToCompactJson(*value));
  games = std::move(value);
}

GameListPtr GameManager::LoadGames(int level, bool shuffle) {
  Logger::Log("GameManager.CreateGames level: " + std::to_string(level));
  SetGames(std::make_shared<GameList>());
  // Seeding comes before the keys are drawn, so with `fixedSeed` set the same list is shuffled the
  // same way.
  engine::Random::Shared().InitState(Common::fixedSeed ? *Common::fixedSeed : LocalTimeTicks());
  SetGames(Common::GamesOfLevel(level));
  if (shuffle) {
    // Refers into the list that `games` owns, so it must not be used once SetGames stores the
    // shuffled one.
    const GameList& source = *games;
    std::vector<double> keys(source.size());
    for (double& key : keys) key = engine::Random::Shared().Value();
    std::vector<std::size_t> order(source.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, not games, which leaves the level's own list untouched: keys 0.7, 0.2, 0.5
    // give the order 1, 2, 0. Equal keys keep the list's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    auto shuffled = std::make_shared<GameList>();
    shuffled->reserve(order.size());
    for (std::size_t i : order) shuffled->push_back(source[i]);
    SetGames(std::move(shuffled));
  }
  return games;
}

GameListPtr GameManager::LoadGames(std::span<const int> gamesIndex) const {
  const GameList& source = *Common::GamesOfLevel(level);
  auto picked = std::make_shared<GameList>();
  for (int index : gamesIndex) {
    // The sign is tested first, since a negative index would turn into a huge one in the cast.
    if (index >= 0 && static_cast<std::size_t>(index) < source.size()) {
      picked->push_back(source[index]);
    }
  }
  return picked;
}

void GameManager::AddSolutionItem(int item) {
  if (!solution) solution.emplace();
  solution->push_back(item);
  OnSolutionChanged.Raise(*this);
}

TokenList GameManager::TakenTokens() const {
  TokenList taken;
  if (!solution) return taken;
  for (int token : *solution) {
    if (token != ToToken(OPERATOR::EQUAL)) taken.push_back(token);
  }
  return taken;
}

void GameManager::ResetSolution() {
  // Leaves an empty list, not an absent one.
  solution.emplace();
  OnSolutionChanged.Raise(*this);
}

bool GameManager::CheckSolution() {
  if (!solution || solution->size() < 2) return false;
  TokenList& tokens = *solution;
  int last = tokens.back();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    bool numberPlace = i % 2 == 0;
    if (numberPlace ? tokens[i] < 0 : tokens[i] > 0) return false;
  }
  // `tokens` is the solution itself, so the player's list shrinks: 3 + 4 = 7 becomes 3 + 4, and
  // `last` still holds the 7.
  tokens.resize(tokens.size() - 2);
  // Solve throws for an empty list.
  if (tokens.empty()) return false;
  return last == EquationSolver::Solve(tokens);
}
