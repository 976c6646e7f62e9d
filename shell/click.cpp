/*
 * Lets a button click sound without its caller having to check for a manager.
 */
#include "shell/click.h"

#include "shell/audio_manager.h"

void PlayClick() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayClickSound();
}
