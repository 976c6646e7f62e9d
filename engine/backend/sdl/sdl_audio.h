#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

// Plays through SDL2_mixer. When no audio device opens (no driver, ALSA without a card) it logs
// one warning and goes on silently: every call is accepted and a looping main clip reads as
// playing until stopped. One per process; main thread only.
class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // A device is open and sound is heard.
  bool IsOpen() const { return open_; }

  void Play(AudioSourceId source, const AudioClipRef& clip, bool loop, float volume,
            bool muted) override;
  void PlayOneShot(AudioSourceId source, const AudioClipRef& clip, float volume,
                   bool muted) override;
  void Stop(AudioSourceId source) override;
  void SetVolume(AudioSourceId source, float volume) override;
  void SetMuted(AudioSourceId source, bool muted) override;
  bool IsPlaying(AudioSourceId source) const override;

 private:
  struct Source {
    float volume = 1;
    bool muted = false;
    bool loop = false;
    int mainChannel = -1;
  };
  // Who started what last played on a mixer channel.
  struct ChannelOwner {
    AudioSourceId source = 0;
    float scale = 1;    // a one-shot's volume relative to its source
    bool main = false;  // the source's main clip, not a one-shot
  };
  struct CachedChunk {
    std::weak_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };

  Mix_Chunk* ChunkFor(const AudioClipRef& clip);
  void DropUnusedChunks();
  // Starts the chunk on a free channel, adding channels when all are busy; -1 when none.
  int StartChannel(Mix_Chunk* chunk, bool loop);
  void ApplyVolume(int channel);
  bool ChannelPlays(int channel, AudioSourceId source) const;
  // The source's main clip still sounds on its channel (a one-shot may have taken it since).
  bool MainPlays(AudioSourceId source, const Source& state) const;

  bool open_ = false;
  std::map<AudioSourceId, Source> sources_;
  std::vector<ChannelOwner> owners_;
  std::map<const AudioClip*, CachedChunk> chunks_;
};

}  // namespace engine
