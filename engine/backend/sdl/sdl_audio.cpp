/*
 * Turns clips into mixer chunks, plays them on shared channels and keeps each source's volume,
 * mute and loop state. The device opens either in the constructor or on a worker thread, whose
 * result Update hands to Take on the main thread. Until then looping clips wait in their source
 * and start when the device opens. owners_ is indexed by mixer channel and ties each channel to
 * the source that last used it, which is how volume changes and stops find the right channels.
 */
#include "engine/backend/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/log.h"

namespace engine {

namespace {

constexpr int OUTPUT_RATE = AudioClip::SAMPLE_RATE;
// Every clip is mono: a mono mix holds half the samples of a stereo one, and SDL spreads it over
// the speakers as it plays.
constexpr int OUTPUT_CHANNELS = 1;
constexpr int BUFFER_SAMPLES = 1024;
constexpr int FIRST_CHANNELS = 16;
constexpr int MAX_CHANNELS = 64;

// Lowest byte first, whatever the machine's byte order: 0x1234 in 2 bytes becomes 0x34, 0x12.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A RIFF/WAVE image of the clip (mono 16-bit PCM), which SDL_mixer converts to the device's
// format as it loads it.
std::vector<std::uint8_t> WavImage(const AudioClip& clip) {
  std::vector<std::int16_t> pcm = clip.ToPcm16();
  auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  auto rate = static_cast<std::uint32_t>(clip.Frequency());
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + dataBytes);
  for (char c : std::string_view("RIFF")) wav.push_back(static_cast<std::uint8_t>(c));
  // The RIFF size leaves out its own 8-byte chunk header, so it is 44 - 8 = 36 plus the data: 1000
  // samples give 2036.
  PutLe(wav, 36 + dataBytes, 4);
  for (char c : std::string_view("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
  PutLe(wav, 16, 4);        // fmt chunk size
  PutLe(wav, 1, 2);         // PCM
  PutLe(wav, 1, 2);         // mono
  PutLe(wav, rate, 4);      // frames per second
  PutLe(wav, rate * 2, 4);  // bytes per second
  PutLe(wav, 2, 2);         // bytes per frame
  PutLe(wav, 16, 2);        // bits per sample
  for (char c : std::string_view("data")) wav.push_back(static_cast<std::uint8_t>(c));
  PutLe(wav, dataBytes, 4);
  for (std::int16_t s : pcm) PutLe(wav, static_cast<std::uint16_t>(s), 2);
  return wav;
}

// The clip written straight in the device's format when the device plays 16-bit samples at the
// clip's rate (as it is opened), a frame a sample on every channel: no WAVE image, and no
// conversion buffer of SDL's, which holds several times the chunk while it converts. Null for
// another format.
Mix_Chunk* DeviceChunk(const AudioClip& clip) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS ||
      rate != clip.Frequency() || channels < 1 || clip.SampleCount() == 0) {
    return nullptr;
  }
  const std::size_t frames = clip.SampleCount();
  const auto perFrame = static_cast<std::size_t>(channels);
  // The byte count must fit in 32 bits; dividing the limit avoids overflowing the product being
  // tested.
  if (frames > SDL_MAX_UINT32 / 2 / perFrame) return nullptr;
  // Allocated with SDL's allocator because Mix_FreeChunk releases the samples with SDL's free.
  auto* pcm = static_cast<std::int16_t*>(SDL_malloc(frames * perFrame * 2));
  if (pcm == nullptr) return nullptr;
  std::int16_t* out = pcm;
  for (float sample : clip.Samples()) {
    auto value = static_cast<std::int16_t>(std::lround(sample * 32767.0f));
    out = std::fill_n(out, perFrame, value);
  }
  Mix_Chunk* chunk =
      Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm), static_cast<Uint32>(frames * perFrame * 2));
  if (chunk == nullptr) {
    SDL_free(pcm);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the samples with the chunk
  return chunk;
}

// Holds the mixer between starting a channel and setting its volume, so no buffer is mixed at
// the volume the channel had before.
struct AudioLock {
  AudioLock() { SDL_LockAudio(); }
  ~AudioLock() { SDL_UnlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

// The product is clamped before scaling to the mixer's 0 to 128 range: 0.8 × 0.5 = 0.4 gives 51.
int MixVolume(float volume, float scale, bool muted) {
  if (muted) return 0;
  return static_cast<int>(std::lround(std::clamp(volume * scale, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(Opening opening) {
  if (opening == Opening::Now) {
    device_ = Device::Opening;
    Take(OpenDevice());
  }
}

SdlAudioBackend::~SdlAudioBackend() {
  if (thread_ != nullptr) {
    // The worker writes into worker_, so it must finish before that is destroyed. Its result is
    // read directly rather than through Take, which would start the waiting loops.
    SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
    device_ = worker_->opened.open ? Device::Open : Device::Failed;
  }
  // A failed OpenDevice has already undone its own initialisation, so only an open device needs
  // closing.
  if (device_ != Device::Open) return;
  // Channels stop before their chunks are freed, and the chunks go while the mixer is still open.
  Mix_HaltChannel(-1);
  for (auto& [key, cached] : chunks_) Mix_FreeChunk(cached.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Touches no member, so it can run on the worker as well as on the main thread.
SdlAudioBackend::Opened SdlAudioBackend::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return {false, 0, std::string("no sound device (") + SDL_GetError() + ")"};
  }
  if (Mix_OpenAudio(OUTPUT_RATE, AUDIO_S16SYS, OUTPUT_CHANNELS, BUFFER_SAMPLES) != 0) {
    // The error text is copied before the subsystem shuts down, which could replace it.
    Opened failed{false, 0, std::string("no sound device (") + Mix_GetError() + ")"};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return failed;
  }
  return {true, Mix_AllocateChannels(FIRST_CHANNELS), SDL_GetCurrentAudioDriver()};
}

int SdlAudioBackend::RunWorker(void* worker) {
  auto* self = static_cast<Worker*>(worker);
  self->opened = OpenDevice();
  // Pairs with the acquire load in Update: once done reads true, the whole of opened is visible
  // there.
  self->done.store(true, std::memory_order_release);
  return 0;
}

void SdlAudioBackend::Open() {
  if (device_ != Device::Unopened) return;
  device_ = Device::Opening;
  worker_ = std::make_unique<Worker>();
  thread_ = SDL_CreateThread(&SdlAudioBackend::RunWorker, "audio-open", worker_.get());
  // No thread to spare: opened here, as it would have been at the start.
  if (thread_ == nullptr) Take(OpenDevice());
}

void SdlAudioBackend::Update() {
  if (thread_ == nullptr || !worker_->done.load(std::memory_order_acquire)) return;
  SDL_WaitThread(thread_, nullptr);
  // Cleared before Take, because Take may call Play, which calls Update again; that inner call
  // must return at once.
  thread_ = nullptr;
  Take(worker_->opened);
}

void SdlAudioBackend::Take(const Opened& opened) {
  if (!opened.open) {
    device_ = Device::Failed;
    Log::Warning("Audio: " + opened.message + "; going on without sound");
    // The loop flags stay set, so IsPlaying goes on reporting these sources as playing until they
    // are stopped.
    for (auto& [source, state] : sources_) state.waiting.reset();
    return;
  }
  device_ = Device::Open;
  owners_.resize(static_cast<std::size_t>(opened.channels));
  Log::Info("Audio: playing through " + opened.message);
  for (auto& [source, state] : sources_) {
    // Moved out first, since Play overwrites the source's state. The source is already in the map,
    // so Play adds no entry during this loop.
    AudioClipRef clip = std::move(state.waiting);
    if (clip && state.loop) Play(source, clip, true, state.volume, state.muted);
  }
}

void SdlAudioBackend::Play(AudioSourceId source, const AudioClipRef& clip, bool loop, float volume,
                           bool muted) {
  Update();
  Source& state = sources_[source];
  // Halts the old channel only if it still plays this source's main clip; another sound may have
  // taken it over.
  if (MainPlays(source, state)) Mix_HaltChannel(state.mainChannel);
  const bool later = device_ == Device::Unopened || device_ == Device::Opening;
  // The clip is kept only when it loops and the device may still open. The loop flag is stored in
  // every case, as IsPlaying relies on it without a device.
  state = {volume, muted, loop, -1, loop && later ? clip : nullptr};
  if (!clip || !IsOpen()) return;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr) return;
  // Taken only after ChunkFor, so converting a clip does not hold up the mixer.
  AudioLock lock;
  state.mainChannel = StartChannel(chunk, loop);
  if (state.mainChannel < 0) return;
  owners_[state.mainChannel] = {source, 1, true};
  ApplyVolume(state.mainChannel);
}

void SdlAudioBackend::PlayOneShot(AudioSourceId source, const AudioClipRef& clip, float volume,
                                  bool muted) {
  Update();
  if (!clip || !IsOpen()) return;
  Source& state = sources_[source];
  state.muted = muted;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr) return;
  AudioLock lock;
  int channel = StartChannel(chunk, false);
  if (channel < 0) return;
  // The source's volume may have changed since; keep the one-shot's own share of it.
  float scale = state.volume > 0 ? volume / state.volume : 0;
  // With the source at 0.6, a one-shot at 0.3 gets scale 0.5; raising the source to 1 then plays
  // it at 0.5. A source at 0 gives scale 0, avoiding the division.
  owners_[channel] = {source, scale, false};
  ApplyVolume(channel);
}

void SdlAudioBackend::Stop(AudioSourceId source) {
  Update();
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  it->second.mainChannel = -1;
  it->second.loop = false;
  // Without this, a loop stopped before the device opened would start once it did.
  it->second.waiting.reset();
  if (!IsOpen()) return;
  // Covers the source's one-shots as well as its main clip.
  for (int channel = 0; channel < static_cast<int>(owners_.size()); ++channel) {
    if (ChannelPlays(channel, source)) Mix_HaltChannel(channel);
  }
}

void SdlAudioBackend::SetVolume(AudioSourceId source, float volume) {
  Update();
  // Stored even when no device is open, so Take can start a waiting loop at the latest volume.
  // owners_ is empty until then, and the loop below does nothing.
  sources_[source].volume = volume;
  for (int channel = 0; channel < static_cast<int>(owners_.size()); ++channel) {
    if (ChannelPlays(channel, source)) ApplyVolume(channel);
  }
}

void SdlAudioBackend::SetMuted(AudioSourceId source, bool muted) {
  Update();
  // The volume is left alone, so unmuting brings back the earlier level.
  sources_[source].muted = muted;
  for (int channel = 0; channel < static_cast<int>(owners_.size()); ++channel) {
    if (ChannelPlays(channel, source)) ApplyVolume(channel);
  }
}

bool SdlAudioBackend::IsPlaying(AudioSourceId source) const {
  auto it = sources_.find(source);
  if (it == sources_.end()) return false;
  if (!IsOpen()) return it->second.loop;
  return MainPlays(source, it->second);
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClipRef& clip) {
  auto it = chunks_.find(clip.get());
  // The address alone proves nothing, as a new clip can be allocated where a freed one was; the
  // weak pointer must still lead to this very clip.
  if (it != chunks_.end() && it->second.clip.lock() == clip) return it->second.chunk;
  DropUnusedChunks();
  Mix_Chunk* chunk = DeviceChunk(*clip);
  if (chunk == nullptr) {
    std::vector<std::uint8_t> wav = WavImage(*clip);
    // The final 1 makes the mixer close the stream. The WAVE bytes are needed only during the
    // call, as the chunk holds its own converted samples.
    chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  }
  if (chunk == nullptr) {
    Log::Warning("Audio: clip \"" + clip->Name() + "\" refused: " + Mix_GetError());
    return nullptr;
  }
  chunks_[clip.get()] = {clip, chunk};
  return chunk;
}

// Frees the chunks of clips that are gone and no longer heard.
void SdlAudioBackend::DropUnusedChunks() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    bool heard = false;
    for (int channel = 0; channel < static_cast<int>(owners_.size()) && !heard; ++channel) {
      // Mix_GetChunk still returns the last chunk after a channel has finished, so the channel
      // must also be playing.
      heard = Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == it->second.chunk;
    }
    if (it->second.clip.expired() && !heard) {
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

int SdlAudioBackend::StartChannel(Mix_Chunk* chunk, bool loop) {
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  // When every channel is busy the pool doubles, 16 to 32 to 64, and the start is tried once more.
  // At 64 the sound is dropped.
  if (channel < 0 && owners_.size() < MAX_CHANNELS) {
    owners_.resize(static_cast<std::size_t>(Mix_AllocateChannels(
        static_cast<int>(std::min<std::size_t>(owners_.size() * 2, MAX_CHANNELS)))));
    channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0 || channel >= static_cast<int>(owners_.size())) return -1;
  return channel;
}

// The channel's owner must be set first, because both the source and the scale are read from it.
void SdlAudioBackend::ApplyVolume(int channel) {
  const ChannelOwner& owner = owners_[channel];
  const Source& source = sources_[owner.source];
  Mix_Volume(channel, MixVolume(source.volume, owner.scale, source.muted));
}

bool SdlAudioBackend::MainPlays(AudioSourceId source, const Source& state) const {
  // ChannelPlays comes first because it checks the range; mainChannel may be -1, which must not
  // index owners_.
  return ChannelPlays(state.mainChannel, source) && owners_[state.mainChannel].main;
}

bool SdlAudioBackend::ChannelPlays(int channel, AudioSourceId source) const {
  // Owners are not cleared when a sound ends, so a matching source counts only while the channel
  // is playing.
  return IsOpen() && channel >= 0 && channel < static_cast<int>(owners_.size()) &&
         owners_[channel].source == source && Mix_Playing(channel) != 0;
}

}  // namespace engine
