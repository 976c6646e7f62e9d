#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/daily_service.h"

// The daily rounds a player made, one per day and level (the day's attempt; practice is not
// kept), and the figures drawn from them. Kept as JSON text.
class DailyRecord {
 public:
  using Round = daily::Played;

  bool Played(daily::Day day, int level) const;
  // Keeps the day's attempt; false (and nothing kept) when the day and level have one already.
  bool Add(Round round);
  DailyStats Stats(daily::Day today) const;
  const std::vector<Round>& Rounds() const { return rounds_; }

  std::string ToJson() const;
  // Throws std::runtime_error naming what is wrong when the text is not a record.
  static DailyRecord FromJson(const std::string& text);

 private:
  std::vector<Round> rounds_;
};
