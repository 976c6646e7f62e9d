/*
 * Bounds the samples once, on construction, so that the 16-bit conversion needs no range check.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      frequency_(frequency > 0 ? frequency : SAMPLE_RATE) {
  // Finiteness is tested first, as clamp would let a NaN through; infinities become silence, not
  // full scale.
  for (float& s : samples_) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
}

std::vector<std::int16_t> AudioClip::ToPcm16() const {
  std::vector<std::int16_t> pcm(samples_.size());
  // 0.5 gives 16383.5, rounded to 16384; -1 gives -32767.
  std::transform(samples_.begin(), samples_.end(), pcm.begin(),
                 [](float s) { return static_cast<std::int16_t>(std::lround(s * 32767.0f)); });
  return pcm;
}

}  // namespace engine
