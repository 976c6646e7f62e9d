/*
 * Turns a UTC day, a level and a key into a repeatable choice of list positions. Days travel as
 * counts from 1970-01-01: ParseDay and DayOfMillis produce them, DayText writes them back, and
 * Seed hashes that text into the number that drives Draw. Nothing is kept between calls.
 */
#include "core/rules/daily_draw.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

#include "engine/random.h"

namespace daily {

namespace {

constexpr std::int64_t MILLIS_PER_DAY = 86'400'000;

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // The loop finds nothing wrong with an empty text, so that case is refused here.
  return !text.empty();
}

// ParseDay passes at most four characters, already checked by AllDigits, so the value can't
// overflow.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::optional<Day> ParseDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year{Number(y)},
                                   std::chrono::month{static_cast<unsigned>(Number(m))},
                                   std::chrono::day{static_cast<unsigned>(Number(d))}};
  // Catches dates that have the right shape but don't exist, such as 2023-02-30.
  if (!date.ok() || date.year() < std::chrono::year{1970}) return std::nullopt;
  return std::chrono::sys_days{date}.time_since_epoch().count();
}

std::string DayText(Day day) {
  std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

Day DayOfMillis(std::int64_t millis) {
  Day day = millis / MILLIS_PER_DAY;
  // Division truncates toward zero, so -1 ms gives day 0 and must be moved to -1; exactly
  // -86400000 leaves no remainder and stays -1.
  return millis % MILLIS_PER_DAY < 0 ? day - 1 : day;
}

int DayNumber(Day day, Day firstDay) {
  return day < firstDay ? 1 : static_cast<int>(day - firstDay + 1);
}

std::uint64_t Seed(Day day, int level, std::string_view key) {
  // The separators keep level and key apart: without them, level 1 with key "2x" would hash like
  // level 12 with key "x".
  std::string words = DayText(day) + "|" + std::to_string(level) + "|";
  words.append(key);
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : words) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::vector<std::size_t> Draw(std::size_t listSize, std::size_t count, std::uint64_t seed) {
  std::vector<std::size_t> order(listSize);
  std::iota(order.begin(), order.end(), std::size_t{0});
  engine::Random draws(seed);
  std::size_t taken = std::min(count, listSize);
  // Only the first `taken` places are settled: each takes one of the places not settled yet.
  for (std::size_t i = 0; i < taken; ++i) {
    std::size_t left = listSize - i;
    // Counting from `i` leaves the settled places alone; a place may also pick itself.
    std::size_t pick = i + draws.Below(static_cast<std::uint32_t>(left));
    std::swap(order[i], order[pick]);
  }
  order.resize(taken);
  return order;
}

}  // namespace daily
