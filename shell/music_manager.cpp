/*
 * Ties the stored music choice to the audio source and to whatever switch and icons the current
 * scene has. Start applies the choice to the source; then Start and every later scene load begin a
 * rebinding routine that drops the old widgets and looks for new ones by tag. A change of the
 * switch plays the click, stores the choice, mutes or unmutes the source and shows the matching
 * icon. The preferences hold the choice, and the widgets are set from it.
 */
#include "shell/music_manager.h"

#include "engine/core/lookup.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "shell/audio_manager.h"
#include "shell/player_prefs_manager.h"

namespace {

constexpr int REBIND_ATTEMPTS = 10;

// The switch of a tagged object: on it, else its nearest ancestor, else its first descendant.
engine::ui::Toggle* ToggleOf(engine::GameObject* object) {
  if (object == nullptr) return nullptr;
  if (auto* toggle = object->GetComponent<engine::ui::Toggle>()) return toggle;
  if (auto* toggle = object->GetComponentInParent<engine::ui::Toggle>(true)) return toggle;
  return object->GetComponentInChildren<engine::ui::Toggle>(true);
}

}  // namespace

void MusicManager::OnEnable() {
  // The callback holds a handle instead of this, so a scene load after the manager is gone finds
  // null and does nothing.
  engine::Handle<MusicManager> self = HandleAs<MusicManager>();
  sceneLoaded_ = engine::SceneManager::Current().sceneLoaded.Subscribe([self](engine::Scene, auto) {
    if (MusicManager* manager = self.Get()) manager->SafeStartRebind();
  });
}

void MusicManager::OnDisable() {
  sceneLoaded_.Reset();
  DetachToggleListener();
}

void MusicManager::Start() {
  _audio = engine::Handle<engine::AudioSource>(gameObject().GetComponent<engine::AudioSource>());
  // Applied before the search for widgets, so the sound is right even in a scene that has no
  // switch.
  ApplyMusicState(PlayerPrefsManager::GetMusicStatus());
  SafeStartRebind();
}

void MusicManager::Update() {
  engine::GameObject* on = musicOnIcon.Get();
  engine::GameObject* off = musicOffIcon.Get();
  // The off icon leads: whatever shows or hides it, the on icon takes the opposite state in the
  // next update.
  if (on != nullptr && off != nullptr) on->SetActive(!off->ActiveSelf());
}

void MusicManager::SafeStartRebind() {
  // Stops a search still running from an earlier scene load, so two routines never work on the
  // same handles.
  if (_pendingRebind) StopRoutine(_pendingRebind);
  _pendingRebind = StartRoutine(RebindWithRetries());
}

engine::Routine MusicManager::RebindWithRetries() {
  // Must come before the resets: detaching reaches the old switch through musicToggle.
  DetachToggleListener();
  musicToggle.Reset();
  musicOffIcon.Reset();
  musicOnIcon.Reset();
  int attempts = 0;
  while (true) {
    // Waits before the first try as well, so the tries fall on the 10 frames after the start at
    // most.
    co_await engine::NextFrame{};
    TryAutoBindUI();
    if (musicToggle && musicOffIcon && musicOnIcon) break;
    if (++attempts >= REBIND_ATTEMPTS) break;
  }
  // Runs after giving up too: whichever widgets were found still get the stored state.
  SyncUIFromState();
  _pendingRebind = {};
}

void MusicManager::TryAutoBindUI() {
  // Only what is still missing is searched, so later tries keep earlier finds. The plain tag
  // lookup goes first, then the slower walk over all objects.
  if (!musicToggle && !toggleTag.empty()) {
    musicToggle = engine::Handle<engine::ui::Toggle>(ToggleOf(engine::FindWithTag(toggleTag)));
    if (!musicToggle) {
      musicToggle =
          engine::Handle<engine::ui::Toggle>(ToggleOf(FindByTagIncludingInactive(toggleTag)));
    }
  }
  if (!musicOffIcon && !iconTagOff.empty()) {
    musicOffIcon = engine::Handle<engine::GameObject>(FindByTagIncludingInactive(iconTagOff));
  }
  if (!musicOnIcon && !iconTagOn.empty()) {
    musicOnIcon = engine::Handle<engine::GameObject>(FindByTagIncludingInactive(iconTagOn));
  }
  AttachToggleListener();
}

engine::GameObject* MusicManager::FindByTagIncludingInactive(const std::string& tag) {
  if (tag.empty()) return nullptr;
  for (engine::GameObject* object : engine::AllObjects()) {
    if (engine::Any(object->hideFlags) || !object->Scene().IsValid()) continue;
    if (object->CompareTag(tag)) return object;
  }
  return nullptr;
}

void MusicManager::AttachToggleListener() {
  engine::ui::Toggle* toggle = musicToggle.Get();
  if (toggle == nullptr) return;
  // Each try comes through here, so the old listener goes first: one change must not be handled
  // twice. It also keeps the SetIsOn below from arriving as a player's choice.
  toggle->onValueChanged.RemoveKey(this);
  toggle->SetIsOn(PlayerPrefsManager::GetMusicStatus());
  engine::Handle<MusicManager> self = HandleAs<MusicManager>();
  toggle->onValueChanged.Add(
      [self](bool isOn) {
        if (MusicManager* manager = self.Get()) manager->OnMusicToggleChanged(isOn);
      },
      this);
}

void MusicManager::DetachToggleListener() {
  if (engine::ui::Toggle* toggle = musicToggle.Get()) toggle->onValueChanged.RemoveKey(this);
}

void MusicManager::OnMusicToggleChanged(bool isOn) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayClickSound();
  PlayerPrefsManager::SetMusicStatus(isOn);
  ApplyMusicState(isOn);
  UpdateIcon(isOn);
}

void MusicManager::ApplyMusicState(bool musicOn) {
  if (engine::AudioSource* audio = _audio.Get()) audio->SetMute(!musicOn);
  engine::Log::Info(musicOn ? "Music ON" : "Music OFF");
}

// Each icon is handled alone, so a scene with just one of them works.
void MusicManager::UpdateIcon(bool musicOn) {
  if (engine::GameObject* off = musicOffIcon.Get()) off->SetActive(!musicOn);
  if (engine::GameObject* on = musicOnIcon.Get()) on->SetActive(musicOn);
}

void MusicManager::SyncUIFromState() {
  bool musicOn = PlayerPrefsManager::GetMusicStatus();
  if (engine::ui::Toggle* toggle = musicToggle.Get()) toggle->SetIsOn(musicOn);
  UpdateIcon(musicOn);
}
