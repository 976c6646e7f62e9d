#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "shell/localized_text.h"

// A small note that slides down from the top of the page when an achievement is earned, stays
// a moment and slides back up; several earned at once come one after the other. It lives across
// scenes, so it shows mid-round as on a menu, and takes no pointer. A screen whose top holds more
// than its title and corner buttons names another place with an AchievementToastSpot; the note
// follows the spot of the moment, so one carried into the next screen moves to that screen's place.
// With "reduce motion" it stays in its place and fades in and out.
class AchievementToast final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> card;
  engine::Handle<engine::ui::Text> title;
  // The line above the title, in the language of the moment: the note is made at the start,
  // before a language is chosen.
  engine::Handle<LocalizedText> heading;
  // The card's centre, in page units from the top-left, while shown: over a screen's title,
  // between the round buttons of its corners (40..104 and 456..520). It slides from above.
  engine::Vec2 shownCentre{280, 48};
  engine::Vec2 hiddenCentre{280, -60};

  static constexpr float SLIDE_SECONDS = 0.3f;  // real time, in and out each
  static constexpr float FADE_SECONDS = 0.2f;   // the same, with reduce motion
  static constexpr float SHOWN_SECONDS = 3.5f;  // real time, from the start of the slide in

  // Queues a note (the achievement's title), as an earned achievement does.
  void Earned(const std::string& achievement);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Place(engine::Vec2 centre, float opacity);

  // Each drawn part of the card with its own opacity, which a fade scales.
  std::vector<std::pair<engine::Handle<engine::ui::Graphic>, float>> parts_;
  bool still_ = false;  // reduce motion, as it was when the note came

  std::deque<std::string> waiting_;
  std::string showing_;
  float shownFor_ = -1;  // seconds the note on the card has shown; below 0 while none does
  engine::Subscription subscription_;
};

// Where the note shows on this screen instead of its top: the card's centre, in page units from
// the top-left, while shown and while hidden (off the page, whence it slides in). Of the active
// spots the one made last counts: a card laid over a screen names a place clear of it.
class AchievementToastSpot final : public engine::Behaviour {
 public:
  engine::Vec2 shownCentre{270, 827};
  engine::Vec2 hiddenCentre{270, 1010};
  // No room at all (a sheet over the whole page): the note waits, and one showing goes back to
  // wait, until the spot is gone; then it comes whole.
  bool holds = false;
};
