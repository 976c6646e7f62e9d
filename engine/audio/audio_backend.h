#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

// Names a source of sound (an AudioSource) to the backend; 0 names none.
using AudioSourceId = std::uint64_t;

// Where sound goes. A source has one main clip (Play, maybe looping) and any number of
// one-shots over it; its volume and mute apply to all of them, also while they play.
// Main thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Starts the clip as the source's main clip, replacing the one it had.
  virtual void Play(AudioSourceId source, const AudioClipRef& clip, bool loop, float volume,
                    bool muted) = 0;
  // Plays the clip once over whatever the source plays; `volume` already includes the scale.
  virtual void PlayOneShot(AudioSourceId source, const AudioClipRef& clip, float volume,
                           bool muted) = 0;
  // Stops the source's main clip and its one-shots.
  virtual void Stop(AudioSourceId source) = 0;
  virtual void SetVolume(AudioSourceId source, float volume) = 0;
  virtual void SetMuted(AudioSourceId source, bool muted) = 0;
  // Whether the source's main clip is playing (one-shots don't count).
  virtual bool IsPlaying(AudioSourceId source) const = 0;

  // The process-wide backend that audio sources play through; a NullAudioBackend until the
  // app sets one. Set it before sources start playing: a switch forgets what played.
  static AudioBackend& Current();
  // Null puts a fresh NullAudioBackend back.
  static void SetCurrent(std::shared_ptr<AudioBackend> backend);
  static AudioSourceId NewSourceId();
};

}  // namespace engine
