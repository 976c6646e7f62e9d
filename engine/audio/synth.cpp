/*
 * Renders tones and low-passed noise one sample at a time and adds them into the caller's buffer.
 * Both paths reserve their range first, then scale a source signal by the shared envelope and add
 * it, so overlapping sounds mix and nothing here limits the sum. Oscillator phase and filter state
 * last for one call.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/audio/audio_clip.h"
#include "engine/random.h"

namespace engine {

namespace {

constexpr double RATE = AudioClip::SAMPLE_RATE;
constexpr double TWO_PI = 2 * std::numbers::pi;
// Harmonics of the bright square stop below this, well under the Nyquist frequency.
constexpr double SQUARE_BAND_LIMIT = 12000;

struct Span {
  std::size_t first;
  std::size_t count;
};

// Rounds both times to whole samples and treats negative ones as 0. The buffer only grows, filled
// with silence, so sounds already mixed keep their samples.
Span Reserve(std::vector<float>& samples, double start, double seconds) {
  auto first = static_cast<std::size_t>(std::llround(std::max(0.0, start) * RATE));
  auto count = static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * RATE));
  if (samples.size() < first + count) samples.resize(first + count, 0.0f);
  return {first, count};
}

// Attack, decay and release for sample i of n: 0 at both ends, raised-cosine ramps between.
float EnvelopeAt(std::size_t i, std::size_t n, float attack, float release, float decay) {
  auto ramp = [](double x) { return x >= 1 ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
  // The floor of one sample keeps the ramps from dividing by zero when attack or release is 0.
  double attackSamples = std::max(1.0, attack * RATE);
  double releaseSamples = std::max(1.0, release * RATE);
  double level = ramp(static_cast<double>(i) / attackSamples) *
                 ramp(static_cast<double>(n - 1 - i) / releaseSamples);
  if (decay > 0 && i > attackSamples) level *= std::exp(-(i - attackSamples) / (decay * RATE));
  return static_cast<float>(level);
}

double Oscillator(Waveform wave, double phase, double frequency) {
  switch (wave) {
    case Waveform::Sine:
      return std::sin(phase);
    case Waveform::SoftSquare:
      return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 +
             std::sin(7 * phase) / 7;
    case Waveform::Square: {
      double sum = 0;
      // At 440 Hz the last harmonic is k = 27 (11880 Hz), as k = 29 would reach 12760 Hz. The
      // frequency must be positive for the loop to end.
      for (int k = 1; k * frequency < SQUARE_BAND_LIMIT; k += 2) sum += std::sin(k * phase) / k;
      return sum * 4 / std::numbers::pi;
    }
    case Waveform::Triangle: {
      // Rises from -1 at phase 0 to 1 at half a cycle, then falls back.
      double t = std::fmod(phase / TWO_PI, 1.0);
      return 1 - 4 * std::fabs(t - 0.5);
    }
  }
  return 0;
}

}  // namespace

void AddTone(std::vector<float>& samples, double start, double seconds, const Tone& tone) {
  Span span = Reserve(samples, start, seconds);
  double endFrequency = tone.endFrequency > 0 ? tone.endFrequency : tone.frequency;
  // Working in logarithms makes the pitch move evenly: from 440 to 880 Hz the midpoint is about
  // 622 Hz, not 660.
  double glide = std::log(endFrequency / tone.frequency);
  double phase = 0;
  for (std::size_t i = 0; i < span.count; ++i) {
    double progress = span.count > 1 ? static_cast<double>(i) / (span.count - 1) : 0;
    double frequency = tone.frequency * std::exp(glide * progress);
    float level = EnvelopeAt(i, span.count, tone.attack, tone.release, tone.decay);
    samples[span.first + i] +=
        static_cast<float>(tone.amplitude * level * Oscillator(tone.wave, phase, frequency));
    // Adding up phase steps keeps the wave continuous while the frequency glides.
    phase = std::fmod(phase + TWO_PI * frequency / RATE, TWO_PI);
  }
}

void AddNoise(std::vector<float>& samples, double start, double seconds, const Noise& noise) {
  Span span = Reserve(samples, start, seconds);
  Random random(noise.seed);
  double endCutoff = noise.endCutoff > 0 ? noise.endCutoff : noise.cutoff;
  double filtered = 0;
  for (std::size_t i = 0; i < span.count; ++i) {
    double progress = span.count > 1 ? static_cast<double>(i) / (span.count - 1) : 0;
    double cutoff = noise.cutoff + (endCutoff - noise.cutoff) * progress;
    // One-pole low-pass: a higher cutoff brings alpha nearer 1, so the output follows the raw
    // noise more closely.
    double alpha = 1 - std::exp(-TWO_PI * cutoff / RATE);
    filtered += alpha * (random.Value() * 2 - 1 - filtered);
    float level = EnvelopeAt(i, span.count, noise.attack, noise.release, noise.decay);
    samples[span.first + i] += static_cast<float>(noise.amplitude * level * filtered);
  }
}

double NoteFrequency(int midiNote) {
  // Twelve semitones double the frequency: note 81 gives 880 Hz.
  return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

}  // namespace engine
