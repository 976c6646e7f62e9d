#include <array>
#include <string>

#include "app/screens/game_parts.h"
#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/timer.h"
#include "engine/audio/audio_source.h"
#include "engine/random.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "shell/sound_bank.h"

namespace screens::game {

namespace {

using namespace notebook;

constexpr float TILE = 86;
constexpr float TILE_GAP = 8;
constexpr float TILES_LEFT = (PAGE_SIZE.x - 5 * TILE - 4 * TILE_GAP) / 2;
constexpr float TILES_TOP = 652;
constexpr Color HINT_ORANGE = Color::Hex(0xFF7B1C);

ui::Image& Face(GameObject& object, Color color) {
  auto& image = object.AddComponent<ui::Image>();
  image.shape = ui::ImageShape::RoundedRect;
  image.cornerRadius = 0.08f;
  image.color = color;
  return image;
}

// A tile: the hint's glow, its shadow, its face (yellow for numbers, blue for operators), the
// token and a dashed outline that marks a taken tile.
PostIt& BuildTile(GameObject& parent, int index, engine::Random& tilts) {
  float x = TILES_LEFT + static_cast<float>(index % 5) * (TILE + TILE_GAP);
  float y = TILES_TOP + static_cast<float>(index / 5) * (TILE + 22);
  GameObject& tile = MakeRect("PostIt" + std::to_string(index), parent, x, y, TILE, TILE);
  tile.GetComponent<ui::RectTransform>()->layout.rotation =
      static_cast<float>(tilts.Value() * 6 - 3);

  // The hint's light: a wide orange halo round the tile that swells and fades back, over and
  // over, so it shows at a glance on yellow and blue tiles alike.
  GameObject& glow = MakeRect("Glow", tile, -14, -14, TILE + 28, TILE + 28);
  Face(glow, HINT_ORANGE).raycastTarget = false;
  glow.GetComponent<ui::Image>()->cornerRadius = 0.22f;
  ui::AnimationClip pulse;
  pulse.AddScale("", {{0, 1}, {0.4f, 1.12f}, {0.8f, 1}});
  pulse.Add("", ui::AnimatedProperty::Alpha, {{0, 1}, {0.4f, 0.55f}, {0.8f, 1}});
  glow.AddComponent<ui::Animator>().AddState(PostIt::HINT_STATE, pulse, true);
  glow.SetActive(false);
  GameObject& shadow = MakeRect("Shadow", tile, 4, 5, TILE, TILE);
  ui::Image& shade = Face(shadow, Color{0, 0, 0, 0.18f});
  shade.raycastTarget = false;
  GameObject& face = MakeRect("Face", tile, 0, 0, TILE, TILE);
  ui::Image& faceImage = Face(face, YELLOW);
  ui::Text& label = MakeLabel("Label", face, {0, 0, TILE, TILE}, "", 44, engine::FontFace::Display,
                              engine::TextAlign::MiddleCenter);

  GameObject& mark = MakeRect("Mark", tile, 6, 6, TILE - 12, TILE - 12);
  for (int side = 0; side < 4; ++side) {
    for (int dash = 0; dash < 4; ++dash) {
      float along = 4 + static_cast<float>(dash) * 18;
      Rect at = side == 0   ? Rect{along, 0, 10, 2}
                : side == 1 ? Rect{along, TILE - 14, 10, 2}
                : side == 2 ? Rect{0, along, 2, 10}
                            : Rect{TILE - 14, along, 2, 10};
      GameObject& piece = MakeRect("Dash", mark, at.x, at.y, at.width, at.height);
      auto& ink = piece.AddComponent<ui::Image>();
      ink.color = INK.WithAlpha(0.45f);
      ink.raycastTarget = false;
    }
  }
  mark.SetActive(false);

  auto& source = tile.AddComponent<engine::AudioSource>();
  source.SetPlayOnAwake(false);
  auto& postIt = tile.AddComponent<PostIt>();
  postIt.image = HandleOf(faceImage);
  postIt.shadow = HandleOf<ui::Graphic>(shade);
  postIt.hint = glow.GetHandle();
  postIt.numberFace = YELLOW;
  postIt.operatorFace = BLUE;
  postIt.text = HandleOf(label);
  postIt.mark = mark.GetHandle();
  postIt.audioSource = HandleOf(source);
  postIt.ItemTaken = SoundBank::TileTap();
  tile.AddComponent<ui::Button>();
  OnClick(tile, HandleOf(postIt), &PostIt::SetIsTaken);
  return postIt;
}

}  // namespace

void BuildTiles(GameObject& page, GameUIManager& controller) {
  GameObject& tiles = MakeRect("Tiles", page, 0, 0, PAGE_SIZE.x, PAGE_SIZE.y);
  // The same tilt for each place on every run: the notes look stuck on, not shaken.
  engine::Random tilts(20261223);
  for (int i = 0; i < 10; ++i) {
    controller.PostIts[static_cast<std::size_t>(i)] = HandleOf(BuildTile(tiles, i, tilts));
  }
}

void BuildTimer(GameObject& page, GameUIManager& controller) {
  GameObject& pill = MakeRect("Timer", page, 190, 24, 160, 62);
  MakeCard(pill, WHITE, 0.5f, 2, 0.18f).raycastTarget = false;
  ui::Text& time = MakeLabel("Time", pill, {0, 0, 160, 62}, "00:00", 40, engine::FontFace::Display,
                             engine::TextAlign::MiddleCenter);

  ui::AnimationClip pulse;
  pulse.AddScale("", {{0, 1}, {0.12f, 1.15f}, {0.3f, 1}});
  auto& animator = pill.AddComponent<ui::Animator>();
  animator.AddState("TimeoutText", pulse);

  auto& source = pill.AddComponent<engine::AudioSource>();
  source.SetPlayOnAwake(false);
  auto& timer = pill.AddComponent<Timer>();
  timer.timerText = HandleOf(time);
  timer.audioSource = HandleOf(source);
  timer.beep = SoundBank::Beep();
  controller.Timer = HandleOf(timer);
}

}  // namespace screens::game
