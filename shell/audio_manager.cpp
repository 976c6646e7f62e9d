#include "shell/audio_manager.h"

#include "engine/core/game_object.h"

namespace {
engine::Handle<AudioManager>& Registered() {
  static engine::Handle<AudioManager> instance;
  return instance;
}
}  // namespace

AudioManager* AudioManager::Instance() {
  return Registered().Get();
}

void AudioManager::Awake() {
  if (AudioManager* other = Instance(); other != nullptr && other != this) {
    engine::Destroy(gameObject());
    return;
  }
  Registered() = HandleAs<AudioManager>();
  engine::DontDestroyOnLoad(gameObject());
  _audioSource = engine::Handle<engine::AudioSource>(
      gameObject().GetComponentInChildren<engine::AudioSource>(true));
}

void AudioManager::OnDestroy() {
  if (Registered().Get() == this) Registered().Reset();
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
