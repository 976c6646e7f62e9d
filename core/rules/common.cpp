/*
 * Picks per-level data, turns tokens into text, and supplies the random draws. Each kind of draw
 * has its own source: operators use rnd, each shuffle makes a generator seeded from shuffleSeeds,
 * and room codes use the clock. Reseeding one therefore leaves the others alone.
 */
#include "core/rules/common.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <utility>

// Returns a reference, so assigning through it replaces the shared list for everyone who reads it
// from Common.
GameListPtr& Common::GamesOfLevel(int level) {
  if (level == 2) return games2;
  if (level == 1) return games1;
  return games0;
}

bool& Common::GenerateGamesFlag(int level) {
  if (level == 2) return generateGamesLevel2;
  if (level == 1) return generateGamesLevel1;
  return generateGamesLevel0;
}

std::string Common::DisplayItem(int item) {
  if (item == ToToken(OPERATOR::MULT)) return "\u00D7";
  if (item == ToToken(OPERATOR::DIV)) return "\u00F7";
  return ConvertItem(item);
}

std::string Common::ConvertItem(int item) {
  switch (item) {
    case ToToken(OPERATOR::EQUAL):
      return "=";
    case ToToken(OPERATOR::DIV):
      return ":";
    case ToToken(OPERATOR::MULT):
      return "*";
    case ToToken(OPERATOR::MINUS):
      return "-";
    case ToToken(OPERATOR::PLUS):
      return "+";
    default:
      return std::to_string(item);
  }
}

OPERATOR Common::GetRandomOperator() {
  static constexpr std::array ALL = {OPERATOR::PLUS, OPERATOR::MINUS, OPERATOR::MULT, OPERATOR::DIV,
                                     OPERATOR::EQUAL};
  return ALL[rnd.Below(ALL.size())];
}

OPERATOR Common::GetRandomOperator(std::span<const OPERATOR> disponibili) {
  // Checked before drawing, because an empty span has no valid index.
  if (disponibili.empty()) throw std::invalid_argument("Devi passare almeno un operatore");
  return disponibili[rnd.Below(static_cast<std::uint32_t>(disponibili.size()))];
}

void Common::ShuffleArray(TokenList& ar) {
  // One seed is taken per call whatever the array's length, so lengths don't shift the seeds of
  // later shuffles.
  engine::Random random(shuffleSeeds.NextU32());
  // The test precedes the decrement, so the unsigned index stops at 0 without wrapping and an
  // empty array is left alone. Four items give i = 3, 2, 1, 0, with j drawn from 0 to i.
  for (std::size_t i = ar.size(); i-- > 0;) {
    std::size_t j = random.Below(static_cast<std::uint32_t>(i + 1));
    std::swap(ar[i], ar[j]);
  }
}

void Common::SetRoomCode(std::optional<std::string> code) {
  // The size test also keeps the unsigned 3 - size() from wrapping on longer codes.
  if (code && !code->empty() && code->size() < 3) code->insert(0, 3 - code->size(), '0');
  roomCode = std::move(code);
}

std::string Common::GetUniqueId(int roomCodeLength) {
  // Nine digits is the limit because max becomes 10 to that power, and ten digits would overflow
  // 32 bits.
  int length = roomCodeLength < 1 ? 1 : (roomCodeLength > 9 ? 9 : roomCodeLength);
  std::int32_t max = 1;
  for (int i = 0; i < length; ++i) max *= 10;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count() % 86400;
  auto ticks =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  engine::Random random(ticks);
  std::int64_t r = 1 + random.Below(static_cast<std::uint32_t>(max - 1));
  // The remainder brings the sum back within the digits allowed. For length 3, a draw of 950 at
  // second 120 gives 1070 % 1000 = 70, printed as "070".
  auto code = static_cast<std::int32_t>((r + seconds) % max);
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", length, code);
  return text;
}
