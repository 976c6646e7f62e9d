/*
 * Assembles the shared pieces of the screens from the notebook kit's rects, labels and post-its,
 * adding images, buttons and other components. The functions build on one another: text with a
 * language key goes through MakeText, pressable pieces through MakePressable, and paper
 * backgrounds through MakeCard. Most return the new object or component, so that a caller can
 * adjust it, store a handle or attach an action with OnClick.
 */
#include "app/screens/widgets.h"

#include <cmath>
#include <utility>

#include "app/screens/fit_text.h"
#include "app/screens/overlays.h"
#include "core/button_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "shell/audio_manager.h"
#include "shell/localized_text.h"

namespace screens {

namespace {

using namespace notebook;

// A button that shrinks while held (its scaler follows the pointer).
void MakePressable(GameObject& object) {
  // This is the ui::Button that OnClick looks for, so it must be on the same object the caller
  // gets back.
  object.AddComponent<ui::Button>();
  object.AddComponent<ButtonScaler>();
}

}  // namespace

GameObject& MakeScreen() {
  GameObject& page = MakeCanvasPage();
  page.SetTag("ScreenShotTarget");
  AddPageTurn();
  return page;
}

ui::Text& MakeText(std::string name, GameObject& parent, Rect at, std::string_view text, float size,
                   std::string_view key, engine::FontFace face, engine::TextAlign align) {
  ui::Text& label = MakeLabel(std::move(name), parent, at, text, size, face, align);
  // Without a key no LocalizedText is attached, and the label keeps the words passed in until
  // other code writes it. The key is copied into a string because the view may not outlive the
  // call.
  if (!key.empty()) label.gameObject().AddComponent<LocalizedText>().key = std::string(key);
  return label;
}

ui::Text& MakeHeading(GameObject& page, std::string_view text, std::string_view key, float y) {
  // Between the round buttons of the corners (40..104 and 436..500): a long title shrinks.
  ui::Text& title = MakeText("Title", page, {112, y, 316, 70}, text, 56, key);
  title.gameObject().AddComponent<FitText>();
  // Sits 2 units below the title's 70-unit box and is centred on the page: with y at 36 the title
  // spans 36 to 106 and the line starts at 108, running from 150 to 390.
  GameObject& underline = MakeRect("Underline", page, 150, y + 72, 240, 3);
  auto& line = underline.AddComponent<ui::Image>();
  line.color = RED.WithAlpha(0.7f);
  // The line is decoration and must not catch taps.
  line.raycastTarget = false;
  return title;
}

GameObject& MakeNoteButton(std::string name, GameObject& parent, Rect at, Color color, float tilt,
                           std::string_view label, float size, std::string_view key) {
  GameObject& note = MakePostIt(std::move(name), parent, at, color, tilt, label);
  // Relies on the post-it naming its text child "Label". If that child is not found, size and key
  // are skipped silently, yet the note still becomes a button.
  if (auto* text = note.FindChild("Label")) {
    auto* words = text->GetComponent<ui::Text>();
    words->fontSize = size;
    // The label was made by MakePostIt, not MakeText, so its language key has to be attached here.
    if (!key.empty()) text->AddComponent<LocalizedText>().key = std::string(key);
  }
  MakePressable(note);
  return note;
}

GameObject& MakeRoundButton(std::string name, GameObject& parent, Rect at, std::string_view glyph,
                            Color color, float glyphSize) {
  GameObject& button = MakeRect(std::move(name), parent, at.x, at.y, at.width, at.height);
  auto& face = button.AddComponent<ui::Image>();
  face.shape = ui::ImageShape::Circle;
  face.color = color;
  // Y points up in shadow offsets, unlike page positions, so -3 drops the shadow below the button.
  face.shadowOffset = {2, -3};
  face.shadowColor = Color{0, 0, 0, 0.18f};
  MakeLabel("Glyph", button, {0, 0, at.width, at.height}, glyph, glyphSize, engine::FontFace::Plain,
            engine::TextAlign::MiddleCenter);
  MakePressable(button);
  return button;
}

// Stacks the two lines from the name's size: at 40 the name's box spans 14 to 68 and the detail,
// in size 20, spans 68 to 104. The note therefore needs a height of at least nameSize + 64, and a
// width of 24 plus `width`.
void WriteNote(GameObject& note, const NoteWords& words, float width, float nameSize) {
  MakeText("Name", note, {24, 14, width, nameSize + 14}, words.name, nameSize, words.nameKey,
           engine::FontFace::Display, engine::TextAlign::MiddleLeft);
  MakeText("Detail", note, {24, nameSize + 28, width, 36}, words.detail, nameSize / 2,
           words.detailKey, engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.7f);
}

void OnClick(GameObject& button, std::function<void()> action) {
  // An object without a button drops the action silently. Actions are added, not replaced, so a
  // second call on the same button makes a click run both.
  if (auto* clickable = button.GetComponent<ui::Button>())
    clickable->onClick.Add(std::move(action));
}

// Builds both icons, one over the other, and leaves both active; which one shows is not decided
// here. The three tags are how the parts are found later, so renaming one breaks that lookup.
GameObject& MakeMusicSwitch(GameObject& parent, float x, float y) {
  GameObject& object = MakeRect("MusicToggle", parent, x, y, 64, 64);
  object.SetTag("MusicToggle");
  auto& face = object.AddComponent<ui::Image>();
  face.shape = ui::ImageShape::Circle;
  face.color = WHITE;
  face.shadowOffset = {2, -3};
  face.shadowColor = Color{0, 0, 0, 0.18f};
  object.AddComponent<ui::Toggle>().targetGraphic = HandleOf<ui::Graphic>(face);

  GameObject& on = MakeRect("MusicOnImage", object, 0, 0, 64, 64);
  on.SetTag("MusicOnImage");
  MakeLabel("Note", on, {0, 0, 64, 64}, "♪", 36, engine::FontFace::Plain,
            engine::TextAlign::MiddleCenter);
  GameObject& off = MakeRect("MusicOffImage", object, 0, 0, 64, 64);
  off.SetTag("MusicOffImage");
  MakeLabel("Note", off, {0, 0, 64, 64}, "♪", 36, engine::FontFace::Plain,
            engine::TextAlign::MiddleCenter)
      .color = INK.WithAlpha(0.35f);
  // The box of 44 by 4 at (10, 30) has its centre at (32, 32), the middle of the 64-unit icon, so
  // the tilted stroke crosses the note evenly.
  GameObject& slash = MakeRect("Slash", off, 10, 30, 44, 4);
  slash.GetComponent<ui::RectTransform>()->layout.rotation = 45;
  auto& stroke = slash.AddComponent<ui::Image>();
  stroke.color = RED;
  stroke.raycastTarget = false;
  return object;
}

GameObject& MakeSpinnerRing(std::string name, GameObject& parent, float x, float y) {
  GameObject& ring = MakeRect(std::move(name), parent, x, y, 80, 80);
  for (int i = 0; i < 8; ++i) {
    // An eighth of a turn in radians for each dot. Y grows downward on the page, so the dots run
    // clockwise from the right.
    float angle = static_cast<float>(i) * 0.785398f;
    // 34 is (80 - 12) / 2, which centres a 12-unit dot in the ring; the radius of 30 then keeps
    // the dots inside it, from 4 to 76.
    GameObject& dot = MakeRect("Dot" + std::to_string(i), ring, 34 + 30 * std::cos(angle),
                               34 + 30 * std::sin(angle), 12, 12);
    auto& face = dot.AddComponent<ui::Image>();
    face.shape = ui::ImageShape::Circle;
    // Opacity climbs from 0.2 at dot 0 to 0.9 at dot 7, so the darkest dot sits next to the
    // faintest.
    face.color = INK.WithAlpha(0.2f + 0.1f * static_cast<float>(i));
    face.raycastTarget = false;
  }
  return ring;
}

GameObject& MakeTextField(std::string name, GameObject& parent, Rect at, float size,
                          std::string_view hint, std::string_view hintKey,
                          std::size_t characterLimit) {
  GameObject& object = MakeRect(std::move(name), parent, at.x, at.y, at.width, at.height);
  MakeCard(object, WHITE.WithAlpha(0.9f), 0.12f, 3, 0.15f);
  // Shared by the typed text and the hint, so both occupy the same place: 16 units in from either
  // side and 4 short of the bottom.
  Rect inside{16, 0, at.width - 32, at.height - 4};
  ui::Text& text = MakeLabel("Text", object, inside, "", size);
  ui::Text& placeholder = MakeText("Placeholder", object, inside, hint, 26, hintKey,
                                   engine::FontFace::Plain, engine::TextAlign::MiddleLeft);
  placeholder.color = INK.WithAlpha(0.4f);
  auto& field = object.AddComponent<ui::InputField>();
  // The field works on these two children through handles, so they must exist before it is wired.
  field.textComponent = HandleOf(text);
  field.placeholder = HandleOf<ui::Graphic>(placeholder);
  field.characterLimit = characterLimit;
  return object;
}

ui::Image& MakeCard(GameObject& object, Color color, float radius, float lift, float shade) {
  auto& paper = object.AddComponent<ui::Image>();
  paper.shape = ui::ImageShape::RoundedRect;
  paper.cornerRadius = radius;
  paper.color = color;
  // The drop is 1.4 times the sideways shift: a lift of 4 gives (4, -5.6).
  paper.shadowOffset = {lift, -lift * 1.4f};
  paper.shadowColor = Color{0, 0, 0, shade};
  return paper;
}

GameObject& MakeVeil(std::string name, GameObject& parent, float alpha) {
  // Placed at the parent's corner in page size, so the parent should be the page or something that
  // fills it.
  GameObject& veil = MakeRect(std::move(name), parent, 0, 0, PAGE_SIZE.x, PAGE_SIZE.y);
  auto& shade = veil.AddComponent<ui::Image>();
  // Unlike the decorative images above, this one keeps its default raycastTarget; turning it off
  // would let taps reach what lies beneath.
  shade.color = Color{0.1f, 0.1f, 0.15f, alpha};
  return veil;
}

}  // namespace screens
