#pragma once

#include <cstdint>

// The points of a training round or a match as the play screen counts them. Shared by the game
// and the games service, which recomputes every result it is sent.

// 1 at level 0 (and any level but 1 and 2), 3 at level 1, 10 at level 2.
int LevelMultiplier(int level);

// A right answer with `tenths` whole tenths of a second left on the clock.
inline std::int64_t AnswerScore(int level, std::int64_t tenths) {
  return LevelMultiplier(level) * tenths + 1;
}

// A round's running score. A wrong answer costs a fifth of the last right answer's points
// (nothing before the first), skipped whole when it would take the score to 0 or below.
class RoundScore {
 public:
  void Right(std::int64_t points) {
    penalty_ = points / 5;
    if (value_ + points > 0) value_ += points;
  }
  void Wrong() {
    if (value_ - penalty_ > 0) value_ -= penalty_;
  }
  std::int64_t Value() const { return value_; }

 private:
  std::int64_t value_ = 0;
  std::int64_t penalty_ = 0;
};
