#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/text.h"

// The round timer: counts the round down, shows the time left as mm:ss, beeps (red, with the
// "TimeoutText" animation state of its object's animator) in the last five seconds, raises
// OnTimeout once when the round ends, and scores a right answer by the time left.
class Timer final : public engine::Behaviour {
 public:
  // Milliseconds, single precision as the scores are computed from them.
  float timer = 0;       // left in the round
  float timerLevel = 0;  // the round's full length
  float splitTime = 0;   // left at the last split; the full length at loading
  bool timeout = false;
  bool initiated = false;
  // The seconds text at the last beep.
  std::string lastSeconds;

  engine::Event<Timer&> OnTimeout;

  engine::Handle<engine::ui::Text> timerText;
  engine::Handle<engine::AudioSource> audioSource;
  engine::AudioClipRef beep;

  // Loads and starts a round of that many seconds.
  void LoadTimer(int seconds);
  // Loads a round of that many seconds that never ends: its answers all score as at the first
  // second, and the pill shows an infinity sign instead of the time. `timer` still runs down,
  // so each answer's time is measured.
  void LoadUntimed(int seconds);
  bool untimed = false;
  // m × whole tenths of a second since the split's reference, plus 1 (m = 1, 3, 10 by level).
  int GetSplitTimeScore() const;
  void SetSplitTime() { splitTime = timer; }
  // Ends the round now as the clock does (once): for a round that runs out of games.
  void EndRound();

  // The display of t milliseconds ("01:05"); the minute carries over when the seconds round up
  // to 60, so the half second before a whole minute reads 01:00, not 00:60.
  static std::string Format(float t);

 protected:
  void Start() override;
  void Update() override;

 private:
  void DrawTime(float t);

  int drawnMinutes_ = -1;
  int drawnSeconds_ = -1;
};
