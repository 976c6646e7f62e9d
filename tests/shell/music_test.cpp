/*
 * Checks that the stored music setting, the muting of the music and the switch on the screen stay
 * in step across scene loads. Loading "Splash" builds the sound and music managers, which live on
 * while later scenes replace each other; after each load the music manager looks for the new
 * scene's switch, frame by frame, and binds to it. So a test loads "Splash" before a scene with or
 * without a switch. A null audio backend records what was played, and handles follow the objects
 * that each load creates anew.
 */
#include <memory>
#include <string>

#include "engine/audio/null_audio_backend.h"
#include "engine/core/lookup.h"
#include "engine/core/scene_manager.h"
#include "shell/audio_manager.h"
#include "shell/music_manager.h"
#include "shell/player_prefs_manager.h"
#include "shell/sound_bank.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using engine::GameObject;

// The splash holds the two managers; "Menu" carries the switch and its icons; "Bare" has none.
class MusicTest : public ShellTest {
 protected:
  MusicTest() : backend(std::make_shared<engine::NullAudioBackend>()) {
    engine::AudioBackend::SetCurrent(backend);
    auto& scenes = engine::SceneManager::Current();
    // Registering builds nothing yet. The function runs at each load of the scene, so a second
    // "Splash" makes a second pair of managers and points the fixture's handles at the new
    // sources.
    scenes.RegisterScene("Splash", [this](engine::Scene) { BuildManagers(); });
    scenes.RegisterScene("Menu", [this](engine::Scene) { BuildSwitch(); });
    scenes.RegisterScene("Bare", [](engine::Scene) { GameObject::Create("Nothing"); });
  }
  ~MusicTest() override { engine::AudioBackend::SetCurrent(nullptr); }

  void BuildManagers() {
    GameObject& sound = GameObject::Create("AudioManager");
    clickSource = engine::Handle<engine::AudioSource>(&sound.AddComponent<engine::AudioSource>());
    sound.AddComponent<AudioManager>().clickClip = SoundBank::Click();
    GameObject& music = GameObject::Create("MusicManager");
    auto& source = music.AddComponent<engine::AudioSource>();
    source.SetClip(SoundBank::Music());
    source.SetLoop(true);
    musicSource = engine::Handle<engine::AudioSource>(&source);
    music.AddComponent<MusicManager>();
  }
  void BuildSwitch() {
    GameObject& holder = GameObject::Create("Holder");
    GameObject& object = GameObject::Create("MusicToggle", holder.GetHandle());
    object.SetTag("MusicToggle");
    toggle = engine::Handle<engine::ui::Toggle>(&object.AddComponent<engine::ui::Toggle>());
    GameObject& on = GameObject::Create("On", object.GetHandle());
    on.SetTag("MusicOnImage");
    GameObject& off = GameObject::Create("Off", object.GetHandle());
    off.SetTag("MusicOffImage");
    onIcon = on.GetHandle();
    offIcon = off.GetHandle();
    // Turns off the parent and not the switch, so the switch's own flag stays on while it is
    // inactive in the scene. A search among active objects alone would miss it.
    if (switchInactive) holder.SetActive(false);
  }
  // The load takes effect at the end of the first frame, so a test that needs the new objects to
  // have run asks for more than one.
  void Load(const char* scene, int frames) {
    engine::SceneManager::Current().LoadScene(scene);
    Frames(frames);
  }
  // Counts over the backend's whole history, so the number grows through a test and is not reset
  // by a scene load.
  int Clicks() const {
    int clicks = 0;
    for (const auto& played : backend->History()) clicks += played.clip == "click" ? 1 : 0;
    return clicks;
  }

  std::shared_ptr<engine::NullAudioBackend> backend;
  engine::Handle<engine::AudioSource> clickSource, musicSource;
  engine::Handle<engine::ui::Toggle> toggle;
  engine::Handle<GameObject> onIcon, offIcon;
  // Read while "Menu" is being built, so it has to be set before that load.
  bool switchInactive = false;
};

TEST_F(MusicTest, AFreshInstallIsMutedAndTheSwitchShowsOff) {
  Load("Splash", 2);
  EXPECT_TRUE(musicSource->mute());
  EXPECT_EQ(CountLines("Music OFF"), 1);
  Load("Menu", 3);
  ASSERT_TRUE(toggle);
  MusicManager* manager = MusicManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->musicToggle, toggle);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_TRUE(offIcon->ActiveSelf());
  EXPECT_FALSE(onIcon->ActiveSelf());
  // Setting the switch to the stored state must not pass for a player's tap, which would click and
  // store a value.
  EXPECT_EQ(Clicks(), 0);
  EXPECT_FALSE(engine::Preferences::Shared().HasKey("musicStatus")) << "rebinding writes nothing";
}

TEST_F(MusicTest, SwitchingTheMusicOnClicksStoresUnmutesAndSwapsTheIcons) {
  Load("Splash", 2);
  Load("Menu", 3);
  // The click, the stored value and the muting are checked without a frame in between, so they
  // happen inside this call. The icons follow on the next frame.
  toggle->SetIsOn(true);
  EXPECT_EQ(Clicks(), 1);
  // The stored value is inverted: 0 means the music is on. The default of 9 tells a stored 0 from
  // a missing key.
  EXPECT_EQ(engine::Preferences::Shared().GetInt("musicStatus", 9), 0);
  EXPECT_FALSE(musicSource->mute());
  EXPECT_EQ(CountLines("Music ON"), 1);
  Frames(1);
  EXPECT_TRUE(onIcon->ActiveSelf());
  EXPECT_FALSE(offIcon->ActiveSelf());

  // The next scene's switch shows the stored state without a click or a second listener.
  Load("Menu", 3);
  // The handle now points at the switch of the newly built scene, which took its state from the
  // preferences.
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(toggle->onValueChanged.Count(), 1u);
  EXPECT_EQ(Clicks(), 1);
  toggle->SetIsOn(false);
  EXPECT_EQ(Clicks(), 2);
  EXPECT_TRUE(musicSource->mute());
  EXPECT_FALSE(PlayerPrefsManager::GetMusicStatus());
}

TEST_F(MusicTest, AnInactiveSwitchIsFoundAndShowsTheStoredState) {
  // Stored before "Splash" is loaded, so the manager finds it when it starts and leaves the music
  // unmuted.
  PlayerPrefsManager::SetMusicStatus(true);
  switchInactive = true;
  Load("Splash", 2);
  EXPECT_FALSE(musicSource->mute());
  Load("Menu", 3);
  EXPECT_EQ(MusicManager::Instance()->musicToggle, toggle);
  EXPECT_TRUE(toggle->isOn());
  // ActiveSelf reads the icon's own flag, which can be on although the holder above it is
  // inactive.
  EXPECT_TRUE(onIcon->ActiveSelf());
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(MusicTest, ASceneWithoutASwitchIsTriedTenFramesAndANewLoadStartsOver) {
  Load("Splash", 2);
  Load("Bare", 1);  // the load happens at the end of this frame; the rebind starts with it
  MusicManager* manager = MusicManager::Instance();
  Frames(9);
  EXPECT_TRUE(manager->Rebinding()) << "nine attempts so far";
  Load("Bare", 1);
  Frames(9);
  EXPECT_TRUE(manager->Rebinding()) << "the new load restarted the count";
  // The tenth attempt since the second load is the last: the search ends and musicToggle stays
  // empty.
  Frames(1);
  EXPECT_FALSE(manager->Rebinding());
  EXPECT_FALSE(manager->musicToggle);

  // A second copy, made by loading a scene that also holds one, destroys itself.
  Load("Splash", 2);
  // The first manager is still the instance after three more loads, and the count below shows that
  // the copy is gone, not merely unused.
  EXPECT_EQ(MusicManager::Instance(), manager);
  EXPECT_EQ(engine::FindObjectsOfType<MusicManager>().size(), 1u);
}

}  // namespace
}  // namespace shell_test
