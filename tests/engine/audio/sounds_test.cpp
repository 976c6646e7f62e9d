/*
 * Checks the stock sounds and the clip type that carries them by measuring their raw samples. One
 * table pairs a sound's maker with the name and length it should have, and the first two tests
 * walk that table. Two helpers reduce a span of samples to one number, its loudest value or its
 * crossing rate, and the tests compare those numbers with fixed limits or between slices of a
 * clip. A span does not own its samples, so each test holds the clip in a local while it reads
 * them.
 */
#include "engine/audio/sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Stock {
  AudioClipRef (*make)();
  const char* name;
  double seconds;
};

// The last length works out as 8 * 4 * 60.0 / 96 = 20 seconds.
const Stock STOCK[] = {
    {Sounds::Click, "click", 0.015}, {Sounds::Knock, "knock", 0.09},
    {Sounds::Beep, "beep", 0.12},    {Sounds::Right, "right", 0.28},
    {Sounds::Wrong, "wrong", 0.25},  {Sounds::Bell, "bell", 1.2},
    {Sounds::Swish, "swish", 0.2},   {Sounds::Music, "music", 8 * 4 * 60.0 / 96},
};

float Peak(std::span<const float> samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// Sign changes per second over the samples, halved: the frequency of a plain tone.
double ZeroCrossingFrequency(std::span<const float> samples) {
  int crossings = 0;
  float previous = 0;
  for (float s : samples) {
    // Skipping zeros lets +, 0, - count as one crossing and keeps a silent lead-in from counting
    // at all.
    if (s == 0) continue;
    if (previous != 0 && (s > 0) != (previous > 0)) ++crossings;
    previous = s;
  }
  // A cycle crosses zero twice: 211 crossings in 0.12 s give 211 / 2 / 0.12, about 879 Hz. An
  // empty span would divide zero by zero.
  return crossings / 2.0 / (static_cast<double>(samples.size()) / AudioClip::SAMPLE_RATE);
}

TEST(Sounds, EveryStockSoundIsAudibleInRangeAndSilentAtBothEnds) {
  for (const Stock& stock : STOCK) {
    SCOPED_TRACE(stock.name);
    AudioClipRef clip = stock.make();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), stock.name);
    EXPECT_EQ(clip->Frequency(), AudioClip::SAMPLE_RATE);
    EXPECT_NEAR(clip->Length(), stock.seconds, 0.001);
    std::span<const float> s = clip->Samples();
    ASSERT_FALSE(s.empty());
    EXPECT_GT(Peak(s), 0.05f);
    EXPECT_LE(Peak(s), 1.0f);
    EXPECT_LT(std::fabs(s.front()), 1e-3f);
    EXPECT_LT(std::fabs(s.back()), 1e-3f);
  }
}

TEST(Sounds, AreTheSameOnEveryCall) {
  for (const Stock& stock : STOCK) {
    AudioClipRef first = stock.make();
    AudioClipRef second = stock.make();
    std::span<const float> a = first->Samples();
    std::span<const float> b = second->Samples();
    // The four-iterator form also fails when the lengths differ.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << stock.name;
  }
}

TEST(Sounds, BeepIsAt880HzAndTheBuzzFalls) {
  AudioClipRef beep = Sounds::Beep();
  EXPECT_NEAR(ZeroCrossingFrequency(beep->Samples()), 880, 880 * 0.03);

  AudioClipRef clip = Sounds::Wrong();
  std::span<const float> wrong = clip->Samples();
  // The slices start one tenth in and two tenths before the end, so the outermost tenths, where
  // the sound meets silence, stay out of the count.
  const std::size_t tenth = wrong.size() / 10;
  // Over the square's harmonics the crossing count follows the fundamental.
  double start = ZeroCrossingFrequency(wrong.subspan(tenth, tenth));
  double end = ZeroCrossingFrequency(wrong.subspan(wrong.size() - 2 * tenth, tenth));
  EXPECT_GT(start, end * 1.3);
}

TEST(Sounds, MusicLoopsWithoutAClickAndStaysUnderTheEffects) {
  AudioClipRef music = Sounds::Music();
  std::span<const float> s = music->Samples();
  // Across the seam (end, then start again) no step is larger than inside the tune.
  float largestStep = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
  EXPECT_LT(std::fabs(s.front() - s.back()), largestStep * 0.1f);
  EXPECT_LT(Peak(s), 0.35f);
  // Sound over the whole loop, not one burst: every bar has notes.
  const std::size_t bar = s.size() / 8;
  // The bar length is rounded down, so up to 7 samples at the very end belong to no slice.
  for (int b = 0; b < 8; ++b) EXPECT_GT(Peak(s.subspan(b * bar, bar)), 0.05f) << "bar " << b;
}

TEST(AudioClip, ClampsWhatItIsGiven) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A rate of 0 falls back to the standard rate, and NaN becomes 0 because it has no nearest limit
  // to clamp to.
  AudioClip clip("odd", {2.0f, -3.0f, nan, 0.5f}, 0);
  EXPECT_EQ(clip.Frequency(), AudioClip::SAMPLE_RATE);
  std::vector<float> samples(clip.Samples().begin(), clip.Samples().end());
  EXPECT_EQ(samples, (std::vector<float>{1.0f, -1.0f, 0.0f, 0.5f}));
  // Full scale is 32767 both ways, so -1 gives -32767, and 0.5 * 32767 = 16383.5 ends up as 16384.
  EXPECT_EQ(clip.ToPcm16(), (std::vector<std::int16_t>{32767, -32767, 0, 16384}));
}

}  // namespace
}  // namespace engine
