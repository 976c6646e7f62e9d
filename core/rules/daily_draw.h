#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The day's games: each UTC day and level has one list, drawn from the level's list by a seed
// that names the day and the level. Whoever knows the seed's key draws the same list, so the
// shared games service keys it with a secret of its own and a device without the service keys
// it with its configuration's words (the "not ranked" day).
namespace daily {

// A UTC day as the number of days since 1970-01-01.
using Day = std::int64_t;

// "YYYY-MM-DD" (a real date of the Gregorian calendar, years 1970 to 9999), or none.
std::optional<Day> ParseDay(std::string_view text);
// The day as "YYYY-MM-DD".
std::string DayText(Day day);
// The UTC day that the time (milliseconds since 1970) falls in.
Day DayOfMillis(std::int64_t millis);

// The day's number counted from the first day served (#1); a day before it is #1 too, so no
// text ever names a day 0 or less.
int DayNumber(Day day, Day firstDay);

// The seed of a day and level under a key: FNV-1a (64 bits) of "YYYY-MM-DD|level|key". Not a
// secret by itself: a service that must keep tomorrow unknown passes a keyed hash instead.
std::uint64_t Seed(Day day, int level, std::string_view key);

// `count` positions of a list of `listSize` games, all different (fewer when the list is
// shorter), in the order to play them: a Fisher-Yates draw on PCG32 seeded with `seed`, so the
// same seed gives the same positions on every machine.
std::vector<std::size_t> Draw(std::size_t listSize, std::size_t count, std::uint64_t seed);

}  // namespace daily
