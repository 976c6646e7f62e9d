#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/daily_service.h"

// How a solved game of the day went, as the card and the shared text mark it.
enum class DailyMark {
  Fast,        // solved at the first try within the fast time
  Slow,        // solved at the first try, but slower
  WrongTries,  // solved after one wrong answer or more
};

// A game is fast when solved at the first try in at most this many tenths of a second.
inline constexpr std::int64_t DEFAULT_FAST_TENTHS = 100;

std::vector<DailyMark> MarksOf(const std::vector<DailyGame>& solved, std::int64_t fastTenths);

// The words of the texts below under a key of the language file; the English words when it has
// none.
using Words = std::function<std::string(const std::string& key, const std::string& english)>;

// The card's heading: "Day #12, Student".
std::string DayTitle(const DailyDeal& deal, const Words& words);

// What the round was worth, as one line: "rank 3", "not ranked" or "practice".
std::string StandingWords(const DailyDeal& deal, std::optional<int> rank, const Words& words);

// The text that Share puts on the clipboard: the day's number, the level, games solved, the
// score, the rank (or that it was not ranked, or practice), one mark per solved game, the game's
// address. Nothing that tells the games or their answers.
std::string ShareText(const DailyRoundResult& result, std::optional<int> rank,
                      const std::string& address, std::int64_t fastTenths, const Words& words);

// The words from the loaded language file.
Words LanguageWords();
