/*
 * Builds games by trial and rejection. Each pass of CreateOperations draws operators and numbers,
 * interleaves them into an expression, solves it, appends the equals token and the result, and
 * drops the candidate at the first test it fails. An accepted game is kept twice: in play order in
 * the returned list, and with its tokens sorted in a set that the uniqueness test searches. The
 * loop ends at the wanted count or at the stall timeout, so a caller can get fewer games than it
 * asked for.
 */
#include "content/operation_generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/rules/common.h"
#include "core/rules/equation_solver.h"
#include "core/rules/errors.h"
#include "core/rules/logger.h"

namespace {

constexpr int PLUS_TOKEN = ToToken(OPERATOR::PLUS);
constexpr int MINUS_TOKEN = ToToken(OPERATOR::MINUS);
constexpr int MULT_TOKEN = ToToken(OPERATOR::MULT);
constexpr int DIV_TOKEN = ToToken(OPERATOR::DIV);

bool Holds(const TokenList& tokens, int token) {
  return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

constexpr std::uint32_t STALL_CHECK_EVERY = 64;

// A candidate's draws: the very numbers of Common::GetRandomOperator(disponibili) and of
// random.Next(minValue, maxValue + 1), with their argument checks made once instead of per draw.
// Arguments those calls refuse still reach them, so the errors stay theirs.
class Draws {
 public:
  // The upper bound is widened before 1 is added, so a maxValue of INT_MAX doesn't overflow. For 1
  // to 9, maxExclusive_ is 10 and span_ is 9.
  Draws(int minValue, int maxValue, std::span<const OPERATOR> disponibili)
      : minValue_(minValue),
        maxExclusive_(static_cast<std::int64_t>(maxValue) + 1),
        span_(maxExclusive_ - minValue),
        disponibili_(disponibili) {}

  int Operator() const {
    if (disponibili_.empty()) return ToToken(Common::GetRandomOperator(disponibili_));
    return ToToken(
        disponibili_[Common::rnd.Below(static_cast<std::uint32_t>(disponibili_.size()))]);
  }

  int Number(engine::Random& random) const {
    if (span_ <= 0) return random.Next(minValue_, maxExclusive_);
    // Only the full int range has a span of 2^32, one more than 32 bits can hold; a raw 32-bit
    // draw then covers every offset.
    std::int64_t offset =
        span_ > UINT32_MAX ? random.NextU32() : random.Below(static_cast<std::uint32_t>(span_));
    return static_cast<int>(minValue_ + offset);
  }

  // Whether two of the drawn numbers are equal: one bit per value when the range is narrow.
  bool HasEqualPair(std::span<const int> numbers) const {
    // Bit 0 stands for minValue_, so with a minimum of 1 the number 3 sets bit 2. The numbers must
    // come from Number() of the same object, or the shift could leave 0 to 63.
    if (span_ > 0 && span_ <= 64) {
      std::uint64_t seen = 0;
      for (int number : numbers) {
        std::uint64_t bit = std::uint64_t{1} << (number - minValue_);
        if ((seen & bit) != 0) return true;
        seen |= bit;
      }
      return false;
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      for (std::size_t j = i + 1; j < numbers.size(); ++j) {
        if (numbers[i] == numbers[j]) return true;
      }
    }
    return false;
  }

 private:
  std::int64_t minValue_;
  std::int64_t maxExclusive_;
  std::int64_t span_;
  std::span<const OPERATOR> disponibili_;
};

constexpr std::string_view CREATING = "Creating operation number ";

char* WriteCreatingLine(char* out, std::span<const std::size_t> created) {
  std::memcpy(out, CREATING.data(), CREATING.size());
  return std::to_chars(out + CREATING.size(), out + CREATING.size() + 20, created[0]).ptr;
}

std::size_t CreatingLineBytes(std::span<const std::size_t>) {
  return CREATING.size() + 20;  // the digits of any 64-bit count
}

}  // namespace

std::size_t OperationGenerator::KeyHash::operator()(std::span<const int> key) const noexcept {
  std::size_t hash = 1469598103934665603ULL;
  // Each step depends on the ones before it, so token order matters and keys must be sorted before
  // hashing. The 32-bit cast keeps a negative operator token from being sign-extended into the
  // upper half.
  for (int token : key) hash = (hash ^ static_cast<std::uint32_t>(token)) * 1099511628211ULL;
  return hash;
}

bool OperationGenerator::ShortenForStudentLevel(TokenList& operators) {
  bool mult = Holds(operators, MULT_TOKEN);
  bool div = Holds(operators, DIV_TOKEN);
  if (!mult && !div) return false;
  auto removable = [&](int token) {
    return mult && div ? token == MULT_TOKEN || token == DIV_TOKEN
                       : token == PLUS_TOKEN || token == MINUS_TOKEN;
  };
  // [+, *, /] becomes [+, /], and [*, +, *] becomes [*, *]. For [*, *] nothing matches and the
  // list keeps its length; the caller then leaves the last operator unused.
  auto first = std::find_if(operators.begin(), operators.end(), removable);
  if (first != operators.end()) operators.erase(first);
  return true;
}

bool OperationGenerator::IsUniqueUpToPermutation(const GameKeys& generatedResults,
                                                 const TokenList& gameKey) {
  // The check runs for most candidates: a game's few tokens are sorted on the stack.
  constexpr std::size_t ON_STACK = 32;
  std::array<int, ON_STACK> few;
  thread_local TokenList many;
  std::span<int> sorted;
  if (gameKey.size() <= ON_STACK) {
    sorted = std::span<int>(few).first(gameKey.size());
  } else {
    many.resize(gameKey.size());
    sorted = many;
  }
  std::copy(gameKey.begin(), gameKey.end(), sorted.begin());
  std::sort(sorted.begin(), sorted.end());
  return !generatedResults.contains(std::span<const int>(sorted));
}

bool OperationGenerator::HasConsecutiveAny(std::span<const int> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = i + 1; j < values.size(); ++j) {
      std::int64_t difference = static_cast<std::int64_t>(values[i]) - values[j];
      if (difference == 1 || difference == -1) return true;
    }
  }
  return false;
}

bool OperationGenerator::ContainsPlusAndMinus(std::span<const int> game) {
  auto holds = [&](int token) { return std::find(game.begin(), game.end(), token) != game.end(); };
  return (holds(PLUS_TOKEN) && holds(MINUS_TOKEN)) || holds(MULT_TOKEN) || holds(DIV_TOKEN);
}

bool OperationGenerator::CheckMultMax(std::span<const int> tokens, int maxResultValue) {
  auto mult = std::find(tokens.begin(), tokens.end(), MULT_TOKEN);
  if (mult == tokens.end()) return true;
  if (mult == tokens.begin() || mult + 1 == tokens.end()) {
    throw std::invalid_argument("Operatore * senza operandi validi.");
  }
  int left = *(mult - 1);
  int right = *(mult + 1);
  // Operators are negative tokens, so this also refuses a times standing next to another operator.
  if (left < 0 || right < 0)
    throw std::invalid_argument("Operandi della moltiplicazione non validi.");
  return static_cast<std::int64_t>(left) * right <= maxResultValue;
}

GameListPtr OperationGenerator::CreateOperations(int numNumbers, int numOperators, int minValue,
                                                 int maxValue, int maxResultValue,
                                                 std::chrono::duration<double> stallTimeout,
                                                 int totalOperations, int level,
                                                 std::span<const OPERATOR> disponibili) {
  using Clock = std::chrono::steady_clock;
  // Two lines a candidate: handed to the log a buffer at a time.
  engine::LogBatch batch;
  auto result = std::make_shared<GameList>();
  GameKeys accepted;
  TokenList operators;
  TokenList numbers;
  TokenList candidate;
  TokenList values;
  const Draws draws(minValue, maxValue, disponibili);
  Clock::time_point lastAcceptance = Clock::now();

  // Rejected candidates count as tries too. The clock is read on try 0, so a timeout of zero
  // returns an empty list at once; later a stall can be noticed up to 63 candidates late.
  for (std::uint32_t tries = 0;; ++tries) {
    // The precise clock costs as much as a candidate's draws; a stall lasts seconds.
    if (tries % STALL_CHECK_EVERY == 0 && Clock::now() - lastAcceptance >= stallTimeout) {
      return result;
    }
    if (std::ssize(*result) >= totalOperations) return result;
    std::size_t created = result->size();
    Logger::LogDeferred<WriteCreatingLine, CreatingLineBytes>(
        std::span<const std::size_t>(&created, 1));

    // Resized on every pass, since ShortenForStudentLevel may have removed an operator from the
    // previous draw.
    operators.resize(static_cast<std::size_t>(std::max(numOperators, 0)));
    for (int& op : operators) op = draws.Operator();
    int usedOperators = numOperators;
    int numbersToDraw = numNumbers;
    if (level == 1 && ShortenForStudentLevel(operators)) {
      --usedOperators;
      --numbersToDraw;
    }

    numbers.resize(static_cast<std::size_t>(std::max(numbersToDraw, 0)));
    for (int& number : numbers) number = draws.Number(random);
    // When the range holds fewer values than a game needs, such as 1 to 2 for three numbers, every
    // candidate ends here and only the stall timeout stops the loop.
    if (draws.HasEqualPair(numbers)) continue;
    if (numbers.empty()) {
      throw InvalidOperationError("no number to build a game from: " + std::to_string(numNumbers) +
                                  " numbers per game at level " + std::to_string(level));
    }

    if (usedOperators >= std::ssize(numbers)) {
      throw std::invalid_argument(std::to_string(numOperators) + " operators need more than " +
                                  std::to_string(numNumbers) + " numbers");
    }

    // Three operators give 7 slots, numbers at the even ones and operators at the odd ones. The
    // last slot takes the last number drawn, so surplus numbers are passed over in the middle.
    candidate.resize(static_cast<std::size_t>(std::max(usedOperators, 0)) * 2 + 1);
    for (int i = 0; i < usedOperators; ++i) {
      candidate[2 * i] = numbers[i];
      candidate[2 * i + 1] = operators[i];
    }
    candidate.back() = numbers.back();
    int value = EquationSolver::Solve(candidate);
    if (value < 1 || value > maxResultValue) continue;
    candidate.push_back(ToToken(OPERATOR::EQUAL));
    candidate.push_back(value);

    // The key includes the result: 8-2+4=10 and 4-2+8=10 count as the same game, while 8+2-4=6 is
    // a different one.
    if (!IsUniqueUpToPermutation(accepted, candidate)) continue;
    values.clear();
    // The result is compared too: 3*5-9=6 is refused because 5 and 6 are neighbours.
    for (int token : candidate) {
      if (token >= 0) values.push_back(token);
    }
    if (HasConsecutiveAny(values)) continue;
    if (!ContainsPlusAndMinus(candidate)) continue;
    if (!CheckMultMax(candidate, maxResultValue)) continue;

    TokenList key = candidate;
    // Must be the same ascending order IsUniqueUpToPermutation sorts by, or duplicates would go
    // unnoticed. Sorting a copy leaves the candidate in play order.
    std::sort(key.begin(), key.end());
    accepted.insert(std::move(key));
    result->push_back(MakeGame(candidate));
    lastAcceptance = Clock::now();
    // Runs inside the loop after the stall clock restarts, so time spent in the handler counts
    // towards the next stall.
    if (onAccepted) onAccepted(level, result->size(), totalOperations);
  }
}
