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
#include "shell/display_settings.h"
#include "shell/sound_bank.h"

namespace screens::game {

namespace {

using namespace notebook;

constexpr float TILE = 86;
constexpr float TILE_GAP = 8;
constexpr float TILES_LEFT = (PAGE_SIZE.x - 5 * TILE - 4 * TILE_GAP) / 2;
constexpr float TILES_TOP = 652;
constexpr Color HINT_ORANGE = Color::Hex(0xFF7B1C);
// The high-contrast tiles: near-black on white (operators on light grey) inside a thick dark
// border, a deep orange hint ring and a heavy dashed outline on a taken tile.
constexpr Color CONTRAST_INK = Color::Hex(0x111111);
constexpr Color CONTRAST_OPERATOR = Color::Hex(0xDADADA);
constexpr Color CONTRAST_HINT = Color::Hex(0xC43E00);
constexpr float CONTRAST_BORDER = 5;

// How a tile is drawn: the game's colours, or the high-contrast variant.
struct TileLook {
  Color number = YELLOW;
  Color op = BLUE;
  Color ink = INK;
  Color hint = HINT_ORANGE;
  float hintReach = 14;
  Color dash = INK.WithAlpha(0.45f);
  float dashWidth = 2;
  bool border = false;
};

TileLook LookFor(bool highContrast) {
  if (!highContrast) return {};
  return {WHITE, CONTRAST_OPERATOR, CONTRAST_INK, CONTRAST_HINT, 18, CONTRAST_INK, 5, true};
}

ui::Image& Face(GameObject& object, Color color) {
  auto& image = object.AddComponent<ui::Image>();
  image.shape = ui::ImageShape::RoundedRect;
  image.cornerRadius = 0.08f;
  image.color = color;
  return image;
}

// A tile: the hint's glow, its shadow (or border), its face (yellow for numbers, blue for
// operators, or the high-contrast look's), the token and a dashed outline that marks a taken tile.
PostIt& BuildTile(GameObject& parent, int index, engine::Random& tilts, const TileLook& look) {
  float x = TILES_LEFT + static_cast<float>(index % 5) * (TILE + TILE_GAP);
  float y = TILES_TOP + static_cast<float>(index / 5) * (TILE + 22);
  GameObject& tile = MakeRect("PostIt" + std::to_string(index), parent, x, y, TILE, TILE);
  tile.GetComponent<ui::RectTransform>()->layout.rotation =
      static_cast<float>(tilts.Value() * 6 - 3);

  // The hint's light: a wide orange halo round the tile that swells and fades back, over and
  // over, so it shows at a glance on yellow and blue tiles alike.
  float reach = look.hintReach;
  GameObject& glow = MakeRect("Glow", tile, -reach, -reach, TILE + 2 * reach, TILE + 2 * reach);
  Face(glow, look.hint).raycastTarget = false;
  glow.GetComponent<ui::Image>()->cornerRadius = 0.22f;
  ui::AnimationClip pulse;
  pulse.AddScale("", {{0, 1}, {0.4f, 1.12f}, {0.8f, 1}});
  pulse.Add("", ui::AnimatedProperty::Alpha, {{0, 1}, {0.4f, 0.55f}, {0.8f, 1}});
  glow.AddComponent<ui::Animator>().AddState(PostIt::HINT_STATE, pulse, true);
  glow.SetActive(false);
  // The shadow, or in high contrast the thick border in its place: both go while taken.
  float edge = look.border ? CONTRAST_BORDER : 0;
  GameObject& shadow =
      look.border ? MakeRect("Border", tile, -edge, -edge, TILE + 2 * edge, TILE + 2 * edge)
                  : MakeRect("Shadow", tile, 4, 5, TILE, TILE);
  ui::Image& shade = Face(shadow, look.border ? look.ink : Color{0, 0, 0, 0.18f});
  shade.raycastTarget = false;
  GameObject& face = MakeRect("Face", tile, 0, 0, TILE, TILE);
  ui::Image& faceImage = Face(face, look.number);
  ui::Text& label = MakeLabel("Label", face, {0, 0, TILE, TILE}, "", 44, engine::FontFace::Display,
                              engine::TextAlign::MiddleCenter);
  label.color = look.ink;

  GameObject& mark = MakeRect("Mark", tile, 6, 6, TILE - 12, TILE - 12);
  for (int side = 0; side < 4; ++side) {
    for (int dash = 0; dash < 4; ++dash) {
      float along = 4 + static_cast<float>(dash) * 18;
      float w = look.dashWidth;
      Rect at = side == 0   ? Rect{along, 0, 10, w}
                : side == 1 ? Rect{along, TILE - 12 - w, 10, w}
                : side == 2 ? Rect{0, along, w, 10}
                            : Rect{TILE - 12 - w, along, w, 10};
      GameObject& piece = MakeRect("Dash", mark, at.x, at.y, at.width, at.height);
      auto& ink = piece.AddComponent<ui::Image>();
      ink.color = look.dash;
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
  postIt.numberFace = look.number;
  postIt.operatorFace = look.op;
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
  TileLook look = LookFor(DisplaySettings::HighContrast());
  for (int i = 0; i < 10; ++i) {
    controller.PostIts[static_cast<std::size_t>(i)] = HandleOf(BuildTile(tiles, i, tilts, look));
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
