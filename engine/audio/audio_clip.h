#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A mono sound: float samples in -1..1 at a sample rate (44100 Hz unless said otherwise).
// Immutable once made; shared between sources and backends through AudioClipRef.
class AudioClip {
 public:
  static constexpr int SAMPLE_RATE = 44100;

  // Samples outside -1..1 are clamped and non-numbers become silence; a rate that is not
  // positive is replaced by SAMPLE_RATE.
  AudioClip(std::string name, std::vector<float> samples, int frequency = SAMPLE_RATE);

  const std::string& Name() const { return name_; }
  std::span<const float> Samples() const { return samples_; }
  std::size_t SampleCount() const { return samples_.size(); }
  int Frequency() const { return frequency_; }
  // Seconds.
  float Length() const { return static_cast<float>(samples_.size()) / frequency_; }
  // The samples as signed 16-bit PCM.
  std::vector<std::int16_t> ToPcm16() const;

 private:
  std::string name_;
  std::vector<float> samples_;
  int frequency_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
