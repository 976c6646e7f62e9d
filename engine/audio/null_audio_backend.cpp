/*
 * Records playback in two places: a history that grows with each start, and a map of the current
 * state by source. Play writes both; a one-shot goes to the history alone, so it never makes
 * IsPlaying true.
 */
#include "engine/audio/null_audio_backend.h"

namespace engine {

void NullAudioBackend::Play(AudioSourceId source, const AudioClipRef& clip, bool loop, float volume,
                            bool muted) {
  if (!clip) return;
  history_.push_back({source, clip->Name(), false, loop, volume, muted});
  sources_[source] = {clip->Name(), loop, volume, muted};
}

void NullAudioBackend::PlayOneShot(AudioSourceId source, const AudioClipRef& clip, float volume,
                                   bool muted) {
  if (!clip) return;
  history_.push_back({source, clip->Name(), true, false, volume, muted});
}

void NullAudioBackend::Stop(AudioSourceId source) {
  auto it = sources_.find(source);
  // An empty clip name marks a stopped source; its loop, volume and mute stay readable through
  // State.
  if (it != sources_.end()) it->second.clip.clear();
}

void NullAudioBackend::SetVolume(AudioSourceId source, float volume) {
  // Indexing creates an entry for a source not seen before, with an empty clip, so it still counts
  // as not playing.
  sources_[source].volume = volume;
}

void NullAudioBackend::SetMuted(AudioSourceId source, bool muted) {
  sources_[source].muted = muted;
}

bool NullAudioBackend::IsPlaying(AudioSourceId source) const {
  auto it = sources_.find(source);
  return it != sources_.end() && !it->second.clip.empty();
}

NullAudioBackend::SourceState NullAudioBackend::State(AudioSourceId source) const {
  auto it = sources_.find(source);
  return it != sources_.end() ? it->second : SourceState{};
}

void NullAudioBackend::Clear() {
  history_.clear();
  sources_.clear();
}

}  // namespace engine
