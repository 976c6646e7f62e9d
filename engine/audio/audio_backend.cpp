/*
 * Keeps the process-wide backend in a function-local static, created on first use, and numbers the
 * sources.
 */
#include "engine/audio/audio_backend.h"

#include <utility>

#include "engine/audio/null_audio_backend.h"

namespace engine {

namespace {

std::shared_ptr<AudioBackend>& Slot() {
  static std::shared_ptr<AudioBackend> backend = std::make_shared<NullAudioBackend>();
  return backend;
}

}  // namespace

AudioBackend& AudioBackend::Current() {
  return *Slot();
}

void AudioBackend::SetCurrent(std::shared_ptr<AudioBackend> backend) {
  Slot() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
}

AudioSourceId AudioBackend::NewSourceId() {
  static AudioSourceId last = 0;
  // Incremented before it is returned, so the first id is 1 and 0 stays free for none.
  return ++last;
}

}  // namespace engine
