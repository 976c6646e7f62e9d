#pragma once

#include "engine/audio/audio_clip.h"

namespace engine {

// The stock sounds, made by the synthesizer on each call (cache the result). Deterministic.
struct Sounds {
  static AudioClipRef Click();  // "click": a 15 ms tick of filtered noise
  static AudioClipRef Knock();  // "knock": a soft wooden knock, 600 and 900 Hz
  static AudioClipRef Beep();   // "beep": 880 Hz, 120 ms
  static AudioClipRef Right();  // "right": a rising arpeggio C5 E5 G5
  static AudioClipRef Wrong();  // "wrong": a falling buzz, 300 to 180 Hz
  static AudioClipRef Bell();   // "bell": a struck bell dying away over 1.2 s
  static AudioClipRef Swish();  // "swish": a 200 ms noise sweep
  // "music": a calm 8-bar tune in C major at 96 bpm that loops seamlessly, mixed 12 dB down.
  static AudioClipRef Music();
};

}  // namespace engine
