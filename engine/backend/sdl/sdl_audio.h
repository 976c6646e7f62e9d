#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;
struct SDL_Thread;

namespace engine {

// Plays through SDL2_mixer. When no audio device opens (no driver, ALSA without a card) it logs
// one warning and goes on silently: every call is accepted and a looping main clip reads as
// playing until stopped. One per process; main thread only.
class SdlAudioBackend final : public AudioBackend {
 public:
  // When the device is opened: in the constructor, or by Open() on a worker thread, so that
  // probing the drivers (on a machine without sound it waits on ALSA's device scan) holds up no
  // frame.
  enum class Opening { Now, Later };

  explicit SdlAudioBackend(Opening opening = Opening::Now);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // A device is open and sound is heard.
  bool IsOpen() const { return device_ == Device::Open; }
  // Starts opening the device on a worker, once (Opening::Later).
  void Open();
  // Takes the worker's outcome once it is there (every call does too; a window calls it every
  // frame): the looping main clips asked for while the device was not open start then, at
  // their source's volume and mute. One-shots asked for before are not heard.
  void Update();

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
    AudioClipRef waiting;  // a looping main clip asked for before the device was open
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

  enum class Device { Unopened, Opening, Open, Failed };
  // What opening the device came to; made on any thread, taken on the main one.
  struct Opened {
    bool open = false;
    int channels = 0;
    std::string message;  // the driver, or why there is no sound
  };
  // The worker's share: an SDL thread, so that SDL frees what it keeps for the thread.
  struct Worker {
    Opened opened;
    std::atomic<bool> done{false};
  };
  static Opened OpenDevice();
  static int RunWorker(void* worker);
  void Take(const Opened& opened);

  Mix_Chunk* ChunkFor(const AudioClipRef& clip);
  void DropUnusedChunks();
  // Starts the chunk on a free channel, adding channels when all are busy; -1 when none.
  int StartChannel(Mix_Chunk* chunk, bool loop);
  void ApplyVolume(int channel);
  bool ChannelPlays(int channel, AudioSourceId source) const;
  // The source's main clip still sounds on its channel (a one-shot may have taken it since).
  bool MainPlays(AudioSourceId source, const Source& state) const;

  Device device_ = Device::Unopened;
  SDL_Thread* thread_ = nullptr;  // the worker, until joined
  std::unique_ptr<Worker> worker_;
  std::map<AudioSourceId, Source> sources_;
  std::vector<ChannelOwner> owners_;
  std::map<const AudioClip*, CachedChunk> chunks_;
};

}  // namespace engine
