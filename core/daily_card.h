#pragma once

#include <array>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// The daily round's part of the result card: the day's number and the level, a mark per solved
// game (fast, slow, with wrong tries: a colour and a symbol each), what the round was worth (its
// rank, "not ranked" or practice), the day's best rows when the service ranks it, Share (the
// result as text on the clipboard) and the way to the statistics.
class DailyCard final : public engine::Behaviour {
 public:
  static constexpr std::size_t MARKS = 30;
  // The marks are laid out in rows of this many, evenly spaced; a short row is centred.
  static constexpr std::size_t MARKS_PER_ROW = 15;

  engine::Handle<engine::ui::Text> title;
  engine::Handle<engine::ui::Text> standing;
  engine::Handle<engine::ui::Text> board;
  engine::Handle<engine::ui::Text> copied;
  std::array<engine::Handle<engine::ui::Image>, MARKS> marks;
  std::array<engine::Handle<engine::ui::Text>, MARKS> symbols;

  // Puts the round's text on the clipboard and says so.
  void Share();
  void OpenStatistics();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Fill();
  void CentreMarks(std::size_t count);
  int shown_ = -1;                     // DailyRound::Changes() when the card was last filled
  std::array<float, MARKS> builtX_{};  // each mark's place as the card was built
  bool measured_ = false;
};
