/*
 * Synthesizes the stock effects. Each function starts with an empty sample vector, layers tones or
 * noise on it by start time and length in seconds, and hands it to Make, which moves it into a
 * shared, immutable clip at the default sample rate.
 */
#include "engine/audio/sounds.h"

#include <memory>
#include <vector>

#include "engine/audio/synth.h"

namespace engine {

namespace {

// NullAudioBackend records clips by this name, so changing one changes what its history shows.
AudioClipRef Make(const char* name, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(name, std::move(samples));
}

// MIDI note numbers, turned into hertz by NoteFrequency.
constexpr int C5 = 72;
constexpr int E5 = 76;
constexpr int G5 = 79;

}  // namespace

AudioClipRef Sounds::Click() {
  std::vector<float> s;
  // The fixed seed keeps the noise the same on each call.
  AddNoise(s, 0, 0.015,
           {.cutoff = 5000,
            .amplitude = 0.9f,
            .attack = 0.0005f,
            .release = 0.004f,
            .decay = 0.004f,
            .seed = 11});
  return Make("click", std::move(s));
}

AudioClipRef Sounds::Knock() {
  std::vector<float> s;
  AddTone(
      s, 0, 0.09,
      {.frequency = 600, .amplitude = 0.5f, .attack = 0.002f, .release = 0.015f, .decay = 0.025f});
  // The higher tone is quieter and shorter, so the knock ends on the 600 Hz one.
  AddTone(
      s, 0, 0.06,
      {.frequency = 900, .amplitude = 0.3f, .attack = 0.002f, .release = 0.015f, .decay = 0.015f});
  return Make("knock", std::move(s));
}

AudioClipRef Sounds::Beep() {
  std::vector<float> s;
  AddTone(s, 0, 0.12, {.frequency = 880, .amplitude = 0.5f, .attack = 0.004f, .release = 0.025f});
  return Make("beep", std::move(s));
}

AudioClipRef Sounds::Right() {
  std::vector<float> s;
  const int notes[] = {C5, E5, G5};
  for (int i = 0; i < 3; ++i) {
    bool last = i == 2;
    // Notes start at 0, 0.06 and 0.12 s, each as the one before ends; the last is held for 0.16 s,
    // so the arpeggio ends at 0.28 s.
    AddTone(s, i * 0.06, last ? 0.16 : 0.06,
            {.wave = Waveform::Triangle,
             .frequency = NoteFrequency(notes[i]),
             .amplitude = 0.45f,
             .attack = 0.004f,
             .release = last ? 0.08f : 0.012f});
  }
  return Make("right", std::move(s));
}

AudioClipRef Sounds::Wrong() {
  std::vector<float> s;
  AddTone(s, 0, 0.25,
          {.wave = Waveform::Square,
           .frequency = 300,
           .endFrequency = 180,
           .amplitude = 0.3f,
           .attack = 0.005f,
           .release = 0.05f});
  return Make("wrong", std::move(s));
}

AudioClipRef Sounds::Bell() {
  std::vector<float> s;
  constexpr double BASE = 660;
  AddTone(
      s, 0, 1.2,
      {.frequency = BASE, .amplitude = 0.5f, .attack = 0.002f, .release = 0.1f, .decay = 0.35f});
  // The overtone lies at 660 × 2.76 = 1821.6 Hz, not a whole multiple of the base, which gives the
  // metallic ring; its shorter decay leaves the base tone to die away last.
  AddTone(s, 0, 1.2,
          {.frequency = BASE * 2.76,
           .amplitude = 0.25f,
           .attack = 0.002f,
           .release = 0.1f,
           .decay = 0.15f});
  return Make("bell", std::move(s));
}

AudioClipRef Sounds::Swish() {
  std::vector<float> s;
  // Attack and release take 0.19 of the 0.2 s, so the sound swells and fades with hardly any
  // steady part while the cutoff rises.
  AddNoise(s, 0, 0.2,
           {.cutoff = 700,
            .endCutoff = 6000,
            .amplitude = 0.8f,
            .attack = 0.07f,
            .release = 0.12f,
            .seed = 23});
  return Make("swish", std::move(s));
}

}  // namespace engine
