/*
 * Hands out the game's clips, each function passing its own generator to Cached as a template
 * argument.
 */
#include "shell/sound_bank.h"

#include "engine/audio/sounds.h"

namespace {

// Synthesizing the music takes a noticeable moment: make each clip once, on its first use.
template <engine::AudioClipRef (*Make)()>
const engine::AudioClipRef& Cached() {
  // Every generator gets its own instantiation and so its own static: the first call for a sound
  // runs Make, later ones reuse the clip, which lives until the program exits.
  static const engine::AudioClipRef clip = Make();
  return clip;
}

}  // namespace

engine::AudioClipRef SoundBank::Click() {
  return Cached<&engine::Sounds::Click>();
}
engine::AudioClipRef SoundBank::TileTap() {
  return Cached<&engine::Sounds::Knock>();
}
engine::AudioClipRef SoundBank::Beep() {
  return Cached<&engine::Sounds::Beep>();
}
engine::AudioClipRef SoundBank::Right() {
  return Cached<&engine::Sounds::Right>();
}
engine::AudioClipRef SoundBank::Wrong() {
  return Cached<&engine::Sounds::Wrong>();
}
engine::AudioClipRef SoundBank::Timeout() {
  return Cached<&engine::Sounds::Bell>();
}
engine::AudioClipRef SoundBank::Erase() {
  return Cached<&engine::Sounds::Swish>();
}
engine::AudioClipRef SoundBank::Music() {
  return Cached<&engine::Sounds::Music>();
}
