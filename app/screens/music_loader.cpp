/*
 * Loads the game's music without holding up the scene: a worker makes the clip, and the coroutine
 * then sets it on the source and plays it.
 */
#include "app/screens/music_loader.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/task.h"
#include "shell/sound_bank.h"

namespace {

engine::Task<void> LoadMusic(engine::Handle<engine::AudioSource> target) {
  // Named, not a temporary of the co_await: g++ 12 ends such temporaries too early.
  engine::Task<engine::AudioClipRef> making =
      engine::RunOnWorker([] { return SoundBank::Music(); });
  engine::AudioClipRef music = co_await making;
  // The source may have been destroyed during the wait, so the handle is resolved only now.
  if (engine::AudioSource* source = target.Get()) {
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
  }
}

}  // namespace

void MusicLoader::Start() {
  auto* source = gameObject().GetComponent<engine::AudioSource>();
  if (source == nullptr) return;
  engine::Handle<engine::AudioSource> target = source->HandleAs<engine::AudioSource>();
  LoadMusic(target).TieTo(GetHandle()).Forget();
}
