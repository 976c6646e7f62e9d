#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Building blocks of procedural sound: tones and noise bursts mixed (added) into a mono buffer
// at AudioClip::SAMPLE_RATE. Every sound starts and ends at exactly zero, shaped by a short
// attack and release, so nothing clicks. The same arguments give the same samples.
enum class Waveform {
  Sine,
  SoftSquare,  // the first four odd harmonics of a square: hollow but mellow
  Square,      // band-limited square, bright and buzzy
  Triangle,
};

struct Tone {
  Waveform wave = Waveform::Sine;
  double frequency = 440;   // Hz at the start
  double endFrequency = 0;  // Hz at the end, reached by an exponential glide; 0: no glide
  float amplitude = 0.5f;   // peak, before the envelope
  float attack = 0.005f;    // seconds of rise from silence
  float release = 0.02f;    // seconds of fall to silence at the end
  float decay = 0;          // seconds for the level to fall by 1/e after the attack; 0: hold
};

struct Noise {
  double cutoff = 4000;  // Hz of the low-pass filter at the start
  double endCutoff = 0;  // Hz at the end (linear sweep); 0: fixed
  float amplitude = 0.5f;
  float attack = 0.002f;
  float release = 0.02f;
  float decay = 0;
  std::uint64_t seed = 1;
};

// Adds the sound over [start, start + seconds), growing the buffer when it is shorter.
void AddTone(std::vector<float>& samples, double start, double seconds, const Tone& tone);
void AddNoise(std::vector<float>& samples, double start, double seconds, const Noise& noise);

// The frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteFrequency(int midiNote);

}  // namespace engine
