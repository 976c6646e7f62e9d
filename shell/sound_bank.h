#pragma once

#include "engine/audio/audio_clip.h"

// The game's sounds, synthesized once on first use and shared by every source that plays them.
// Main thread only.
class SoundBank {
 public:
  SoundBank() = delete;

  static engine::AudioClipRef Click();    // a button: a 15 ms tick
  static engine::AudioClipRef TileTap();  // a tile: a soft wooden knock
  static engine::AudioClipRef Beep();     // the last seconds of a round
  static engine::AudioClipRef Right();    // a right answer: a rising arpeggio
  static engine::AudioClipRef Wrong();    // a wrong answer: a falling buzz
  static engine::AudioClipRef Timeout();  // the round's end: a bell
  static engine::AudioClipRef Erase();    // a noise swish
  static engine::AudioClipRef Music();    // the calm C-major loop, to be played looping
};
