/*
 * Gives access to the per-level game lists and flags, turns tokens into their signs, and does the
 * random draws and shuffles. Shuffles take their seeds from shuffleSeeds, so they do not advance
 * rnd, which serves the operator draws.
 */
#include "core/common.h"

#include <array>
#include <stdexcept>
#include <utility>

// Returns the stored pointer itself, so a caller can replace the level's list through it. Levels
// other than 1 and 2 count as 0.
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
  if (disponibili.empty()) throw std::invalid_argument("Devi passare almeno un operatore");
  return disponibili[rnd.Below(static_cast<std::uint32_t>(disponibili.size()))];
}

void Common::ShuffleArray(TokenList& ar) {
  engine::Random random(shuffleSeeds.NextU32());
  // Goes from the last place down, swapping with a place at or before it. The test comes before
  // the decrement, so index 0 is still visited and an empty list is left alone.
  for (std::size_t i = ar.size(); i-- > 0;) {
    std::size_t j = random.Below(static_cast<std::uint32_t>(i + 1));
    std::swap(ar[i], ar[j]);
  }
}
