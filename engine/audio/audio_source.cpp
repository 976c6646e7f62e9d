/*
 * Turns a component's calls and its enabling and disabling into backend calls under one id.
 * Settings are kept in the source and passed along with each start, while used_ holds back stops
 * and live changes until something has been played, so a source that never played sends nothing,
 * even when destroyed.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log.h"

namespace engine {

AudioSource::AudioSource() : id_(AudioBackend::NewSourceId()) {}

AudioSource::~AudioSource() {
  if (used_) AudioBackend::Current().Stop(id_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  if (used_) AudioBackend::Current().SetMuted(id_, mute);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (used_) AudioBackend::Current().SetVolume(id_, volume_);
}

void AudioSource::Play() {
  if (Refused("Play")) return;
  StartMain();
}

void AudioSource::Stop() {
  if (used_) AudioBackend::Current().Stop(id_);
}

void AudioSource::PlayOneShot(const AudioClipRef& clip, float volumeScale) {
  // A null clip returns before the check, so it logs no warning.
  if (!clip || Refused("PlayOneShot")) return;
  used_ = true;
  // The scale can only lower the source's volume: 0.5 at scale 0.5 plays at 0.25, and a scale of 2
  // counts as 1.
  AudioBackend::Current().PlayOneShot(id_, clip, volume_ * std::clamp(volumeScale, 0.0f, 1.0f),
                                      mute_);
}

bool AudioSource::isPlaying() const {
  return used_ && AudioBackend::Current().IsPlaying(id_);
}

void AudioSource::OnEnable() {
  // Goes straight to StartMain, without the active check that Play makes.
  if (playOnAwake_) StartMain();
}

void AudioSource::OnDisable() {
  Stop();
}

bool AudioSource::Refused(const char* what) const {
  if (IsActiveAndEnabled()) return false;
  Log::Warning(std::string("AudioSource on \"") + gameObject().Name() + "\": " + what +
               " refused, the source is not active and enabled");
  return true;
}

void AudioSource::StartMain() {
  if (!clip_) return;
  used_ = true;
  AudioBackend::Current().Play(id_, clip_, loop_, volume_, mute_);
}

}  // namespace engine
