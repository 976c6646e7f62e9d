#pragma once

#include <deque>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/text.h"
#include "shell/localized_text.h"

// A small note that slides down from the top of the page when an achievement is earned, stays
// a moment and slides back up; several earned at once come one after the other. It lives across
// scenes, so it shows mid-round as on a menu, and takes no pointer. A screen whose top holds its
// title and buttons names another place with an AchievementToastSpot.
class AchievementToast final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> card;
  engine::Handle<engine::ui::Text> title;
  // The line above the title, in the language of the moment: the note is made at the start,
  // before a language is chosen.
  engine::Handle<LocalizedText> heading;
  // The card's centre, in page units from the top, while shown; it slides from above the page.
  float shownCentreY = 50;
  float hiddenCentreY = -60;

  static constexpr float SLIDE_SECONDS = 0.3f;  // real time, in and out each
  static constexpr float SHOWN_SECONDS = 3.5f;  // real time, from the start of the slide in

  // Queues a note (the achievement's title), as an earned achievement does.
  void Earned(const std::string& achievement);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Place(float centreY);

  float shownAt_ = 0, hiddenAt_ = 0;  // the centres of the note on the card, chosen as it came

  std::deque<std::string> waiting_;
  float shownFor_ = -1;  // seconds the note on the card has shown; below 0 while none does
  engine::Subscription subscription_;
};

// Where the note shows on this screen instead of its top: the card's centre, in page units from
// the top, while shown and while hidden (below the page, it slides up).
class AchievementToastSpot final : public engine::Behaviour {
 public:
  float shownCentreY = 827;
  float hiddenCentreY = 1010;
};
