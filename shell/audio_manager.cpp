/*
 * Plays the clips through the source found below the manager when it awakes; a handle keeps it, so
 * each play asks again whether the source still exists.
 */
#include "shell/audio_manager.h"

#include "engine/core/game_object.h"

void AudioManager::AwakeInstance() {
  _audioSource = engine::Handle<engine::AudioSource>(
      gameObject().GetComponentInChildren<engine::AudioSource>(true));
}

void AudioManager::PlayClickSound() {
  PlayOnce(clickClip);
}

void AudioManager::PlayEraseSound() {
  PlayOnce(erase);
}

void AudioManager::PlayOnce(const engine::AudioClipRef& clip) {
  engine::AudioSource* source = _audioSource.Get();
  if (source == nullptr || !clip) return;
  source->PlayOneShot(clip);
}
