#pragma once

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "engine/event.h"
#include "engine/ui/toggle.h"

// Background music and its switch. One lives across scenes: it mutes and unmutes the music
// source on its own object, keeps the switch's choice in the preferences, and after every scene
// load finds that scene's switch and icons again by their tags (inactive ones included),
// retrying once a frame for up to 10 frames. A later copy destroys its own object.
class MusicManager final : public engine::SingleInstance<MusicManager> {
 public:
  engine::Handle<engine::ui::Toggle> musicToggle;
  engine::Handle<engine::GameObject> musicOnIcon;
  engine::Handle<engine::GameObject> musicOffIcon;
  std::string toggleTag = "MusicToggle";
  std::string iconTagOff = "MusicOffImage";
  std::string iconTagOn = "MusicOnImage";

  // The registered manager, or null.
  static MusicManager* Instance() { return LiveInstance(); }

  // The first object of the loaded scenes with the tag, inactive ones included, skipping
  // objects with hide flags and objects outside a valid scene; null for an empty tag.
  static engine::GameObject* FindByTagIncludingInactive(const std::string& tag);

  bool Rebinding() const { return _pendingRebind.IsRunning(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void SafeStartRebind();
  engine::Routine RebindWithRetries();
  void TryAutoBindUI();
  void AttachToggleListener();
  void DetachToggleListener();
  void OnMusicToggleChanged(bool isOn);
  void ApplyMusicState(bool musicOn);
  void UpdateIcon(bool musicOn);
  void SyncUIFromState();

  engine::Handle<engine::AudioSource> _audio;
  engine::RoutineHandle _pendingRebind;
  engine::Subscription sceneLoaded_;
};
