#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

// A backend that plays nothing and records everything, for tests and headless runs. It has no
// clock: a main clip plays from Play until Stop, looping or not.
class NullAudioBackend final : public AudioBackend {
 public:
  struct Played {
    AudioSourceId source = 0;
    std::string clip;
    bool oneShot = false;
    bool loop = false;
    float volume = 1;
    bool muted = false;
  };
  struct SourceState {
    std::string clip;  // the main clip, empty when stopped
    bool loop = false;
    float volume = 1;
    bool muted = false;
  };

  void Play(AudioSourceId source, const AudioClipRef& clip, bool loop, float volume,
            bool muted) override;
  void PlayOneShot(AudioSourceId source, const AudioClipRef& clip, float volume,
                   bool muted) override;
  void Stop(AudioSourceId source) override;
  void SetVolume(AudioSourceId source, float volume) override;
  void SetMuted(AudioSourceId source, bool muted) override;
  bool IsPlaying(AudioSourceId source) const override;

  // Every Play and PlayOneShot, in order.
  const std::vector<Played>& History() const { return history_; }
  // The source as it is now (defaults for a source never seen).
  SourceState State(AudioSourceId source) const;
  void Clear();

 private:
  std::vector<Played> history_;
  std::map<AudioSourceId, SourceState> sources_;
};

}  // namespace engine
