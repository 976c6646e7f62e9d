#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/core/behaviour.h"

namespace engine {

// Plays clips through the current AudioBackend: one main clip (Play/Stop, looping or not) and
// one-shots that overlap it and each other. Volume and mute apply at once to everything the
// source plays. With playOnAwake, the clip starts each time the source becomes active and
// enabled; it stops when the source is disabled, deactivated or destroyed.
class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;

  const AudioClipRef& clip() const { return clip_; }
  // Takes effect at the next Play.
  void SetClip(AudioClipRef clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  // Takes effect at the next Play.
  void SetLoop(bool loop) { loop_ = loop; }
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  float volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }

  // Starts the clip from its beginning. Refused with a warning when the source is not active
  // and enabled; nothing happens without a clip.
  void Play();
  void Stop();
  // Plays the clip once at volume × volumeScale, over anything already playing. Refused like
  // Play.
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1);
  // The main clip is playing (a NullAudioBackend has no clock: until Stop).
  bool isPlaying() const;

  AudioSourceId SourceId() const { return id_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Refused(const char* what) const;
  void StartMain();

  AudioSourceId id_;
  AudioClipRef clip_;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1;
  bool playOnAwake_ = true;
  bool used_ = false;  // something was sent to the backend
};

}  // namespace engine
