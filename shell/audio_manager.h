#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/single_instance.h"

// Plays the buttons' short sounds. One lives across scenes: the first one made registers itself
// and is kept; a later copy destroys its own object. The scene builder sets the clips and puts
// an AudioSource on the manager's object or below it.
class AudioManager final : public engine::SingleInstance<AudioManager> {
 public:
  engine::AudioClipRef clickClip;
  engine::AudioClipRef erase;

  // The registered manager, or null when none lives.
  static AudioManager* Instance() { return LiveInstance(); }

  // Once, over anything already playing; nothing without a source or a clip.
  void PlayClickSound();
  void PlayEraseSound();

 protected:
  void AwakeInstance() override;

 private:
  void PlayOnce(const engine::AudioClipRef& clip);

  engine::Handle<engine::AudioSource> _audioSource;
};
