/*
 * Builds the opening scene: the manager objects first, then a page with the title, a sample
 * equation and two status texts, and last the object that carries the splash on. BuildSplash runs
 * these steps in order. The texts are made before the SplashLoader because it receives handles to
 * them, along with the callback that opens what follows.
 */
#include <array>
#include <string>

#include "app/screens/music_loader.h"
#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "core/first_game.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/animator.h"
#include "services/ad_manager.h"
#include "shell/audio_manager.h"
#include "shell/localization_manager.h"
#include "shell/music_manager.h"
#include "shell/sound_bank.h"
#include "shell/splash_loader.h"
#include "shell/startup_manager.h"
#include "transitions/screenshot_manager.h"

namespace screens {

namespace {

using namespace notebook;

// The managers that live across scenes: sound, music, words, ads and screen captures. Each
// keeps its own object alive and destroys a later copy, so the splash may be rebuilt safely.
void BuildManagers() {
  GameObject& sound = GameObject::Create("AudioManager");
  sound.AddComponent<engine::AudioSource>().SetPlayOnAwake(false);
  auto& audio = sound.AddComponent<AudioManager>();
  audio.clickClip = SoundBank::Click();
  audio.erase = SoundBank::Erase();

  GameObject& music = GameObject::Create("MusicManager");
  music.AddComponent<engine::AudioSource>().SetMute(true);
  music.AddComponent<MusicManager>();
  music.AddComponent<MusicLoader>();

  GameObject::Create("LocalizationManager").AddComponent<LocalizationManager>();
  GameObject::Create("AdManager").AddComponent<AdManager>();
  GameObject::Create("ScreenshotManager").AddComponent<ScreenshotManager>();
  GameObject::Create("StartupManager").AddComponent<StartupManager>();
}

// The equation of the title page, on tilted post-its that breathe.
void BuildSample(GameObject& page) {
  struct Note {
    const char* text;
    Color color;
    float tilt;
  };
  // The notes read as 3 + 4 * 2 with the result 11 last and no equals sign; multiplying first
  // gives 3 + 8 = 11.
  const std::array<Note, 6> notes{{{"3", YELLOW, -3},
                                   {"+", BLUE, 2},
                                   {"4", YELLOW, -1},
                                   {"*", BLUE, 3},
                                   {"2", YELLOW, -2},
                                   {"11", YELLOW, 1.5f}}};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // Notes are 64 wide on a step of 73, which leaves gaps of 9: the first starts at 57, the last
    // at 57 + 5 * 73 = 422 and ends at 486.
    float x = 57 + static_cast<float>(i) * 73;
    GameObject& note = MakePostIt("Sample" + std::to_string(i), page, {x, 440, 64, 64},
                                  notes[i].color, notes[i].tilt, notes[i].text);
    engine::ui::AnimationClip bob;
    // Delays the middle key so that neighbours move out of step. Key times must keep rising: index
    // 5 gives 0.6 + 0.75 = 1.35, still before the end at 1.6, but an index of 7 would give 1.65.
    float phase = static_cast<float>(i) * 0.15f;
    // The keys hold the note's centre with y pointing up: top 440 plus half of 64 is 472, hence
    // -472, and -464 is 8 units higher. Equal first and last keys let the motion repeat without a
    // jump.
    bob.AddOffset("",
                  {{0, {x + 32, -472}}, {0.6f + phase, {x + 32, -464}}, {1.6f, {x + 32, -472}}});
    auto& animator = note.AddComponent<engine::ui::Animator>();
    animator.AddState("Bob", bob, true);
    animator.defaultState = "Bob";
  }
}

}  // namespace

void BuildSplash(engine::Scene) {
  BuildManagers();
  GameObject& page = MakeScreen();
  MakeText("Title", page, {40, 250, 460, 130}, "Tallino", 110);
  MakeText("Subtitle", page, {40, 370, 460, 40}, "the equation game", 28, "splash_subtitle",
           engine::FontFace::Plain)
      .color = INK.WithAlpha(0.7f);
  BuildSample(page);
  ui::Text& label = MakeText("Loading", page, {40, 600, 460, 50}, "Loading", 32, "splash_loading");
  // Starts empty and without a language key, so MakeText attaches no LocalizedText to it.
  ui::Text& version =
      MakeText("Version", page, {40, 900, 460, 30}, "", 18, {}, engine::FontFace::Plain);
  version.color = INK.WithAlpha(0.5f);

  GameObject& loader = GameObject::Create("SplashLoader");
  auto& splash = loader.AddComponent<SplashLoader>();
  splash.openNext = [] { FirstGame::OpenAfterSplash(); };
  splash.label = HandleOf(label);
  splash.bundleText = HandleOf(version);
}

}  // namespace screens
