/*
 * Builds the notebook look out of engine objects: a ruled paper page on a canvas, labels and
 * tilted notes, along with the host's colours and fonts. Callers start with MakeCanvasPage and put
 * their widgets on the page it returns. Positions are given from the parent's top left corner with
 * y growing downwards, and Place turns them into the engine's anchored coordinates. MakeRect uses
 * Place for each new object, so the builders above it share that one conversion.
 */
#include "shell/notebook.h"

#include <filesystem>
#include <system_error>

#include "engine/ui/canvas.h"

namespace notebook {

namespace {

constexpr const char* COMIC_NEUE_BOLD = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A plain coloured rectangle that ignores the pointer, so rules and margins don't catch presses
// meant for the widgets.
ui::Image& Decoration(std::string name, GameObject& parent, Rect at, Color color) {
  GameObject& object = MakeRect(std::move(name), parent, at.x, at.y, at.width, at.height);
  auto& image = object.AddComponent<ui::Image>();
  image.color = color;
  image.raycastTarget = false;
  return image;
}

}  // namespace

engine::HostOptions HostLook() {
  engine::HostOptions look;
  look.clearColor = LETTERBOX;
  look.textColor = INK;
  // Debian's files of the two faces: opening a file directly is far quicker than asking
  // fontconfig, which the patterns fall back to on other systems.
  std::error_code missing;
  if (std::filesystem::is_regular_file(COMIC_NEUE_BOLD, missing))
    look.displayFont = COMIC_NEUE_BOLD;
  if (std::filesystem::is_regular_file(DEJAVU_SANS, missing)) look.plainFont = DEJAVU_SANS;
  // The patterns are set whether or not the files were found, so a face without a file can still
  // be looked up by name.
  look.displayFontPattern = "Comic Neue:bold";
  look.plainFontPattern = "DejaVu Sans";
  look.referenceSize = PAGE_SIZE;
  look.letterboxColor = LETTERBOX;
  look.guiStyle.window = PAPER;
  look.guiStyle.border = INK.WithAlpha(0.35f);
  look.guiStyle.text = INK;
  look.guiStyle.title = BLUE;
  look.guiStyle.button = YELLOW;
  look.guiStyle.buttonHovered = YELLOW.WithAlpha(0.8f);
  look.guiStyle.buttonActive = Color::Hex(0xF4D35E);
  return look;
}

// Adds the rectangle component if the object has none, so it can also move an object placed
// before.
ui::RectTransform& Place(GameObject& object, float x, float y, float w, float h) {
  auto* rect = object.GetComponent<ui::RectTransform>();
  if (rect == nullptr) rect = &object.AddComponent<ui::RectTransform>();
  // Both anchors sit on the parent's top left corner, so the size delta is the size itself. The
  // centre pivot makes an object turn around its middle.
  rect->SetAnchors({0, 1}, {0, 1}).SetPivot({0.5f, 0.5f}).SetSizeDelta({w, h});
  // The position is that of the centre, with y negated because the engine's y grows upwards: x 10,
  // y 20, w 100, h 40 gives (60, -40).
  rect->SetAnchoredPosition({x + w / 2, -(y + h / 2)});
  return *rect;
}

GameObject& MakeRect(std::string name, GameObject& parent, float x, float y, float w, float h) {
  GameObject& object = GameObject::Create(std::move(name), parent.GetHandle());
  Place(object, x, y, w, h);
  return object;
}

GameObject& MakePage(GameObject& canvas) {
  GameObject& page = GameObject::Create("Page", canvas.GetHandle());
  // Only the size is set, not a place from the corner: the page keeps the component's default
  // anchors on the canvas.
  page.AddComponent<ui::RectTransform>().SetSizeDelta(PAGE_SIZE);
  auto& paper = page.AddComponent<ui::Image>();
  paper.color = PAPER;
  paper.raycastTarget = false;
  GameObject& grid = MakeRect("Grid", page, 0, 0, PAGE_SIZE.x, PAGE_SIZE.y);
  // Starts one step in and stops before the far edge, so no rule lies on the border: a step of 40
  // on a width of 120 would give 40 and 80.
  for (float x = GRID_STEP; x < PAGE_SIZE.x; x += GRID_STEP) {
    Decoration("Column", grid, {x, 0, 1, PAGE_SIZE.y}, GRID);
  }
  for (float y = GRID_STEP; y < PAGE_SIZE.y; y += GRID_STEP) {
    Decoration("Line", grid, {0, y, PAGE_SIZE.x, 1}, GRID);
  }
  Decoration("Margin", page, {MARGIN_X, 0, 2, PAGE_SIZE.y}, MARGIN);
  return page;
}

GameObject& MakeCanvasPage() {
  GameObject& canvasObject = GameObject::Create("Canvas");
  canvasObject.AddComponent<ui::RectTransform>();
  // The same size as the page, so one unit of the page is one unit of the canvas's reference
  // resolution.
  canvasObject.AddComponent<ui::Canvas>().referenceResolution = PAGE_SIZE;
  auto& letterbox = canvasObject.AddComponent<ui::Image>();
  letterbox.color = LETTERBOX;
  letterbox.raycastTarget = false;
  // Returns the page, not the canvas, which is its parent.
  return MakePage(canvasObject);
}

// The colour is always INK; a caller who wants another changes it on the returned text.
ui::Text& MakeLabel(std::string name, GameObject& parent, Rect at, std::string_view text,
                    float size, FontFace face, TextAlign align) {
  GameObject& object = MakeRect(std::move(name), parent, at.x, at.y, at.width, at.height);
  auto& label = object.AddComponent<ui::Text>();
  label.SetText(text);
  label.fontSize = size;
  label.face = face;
  label.alignment = align;
  label.color = INK;
  label.raycastTarget = false;
  return label;
}

GameObject& MakePostIt(std::string name, GameObject& parent, Rect at, Color color, float tilt,
                       std::string_view label) {
  GameObject& note = MakeRect(std::move(name), parent, at.x, at.y, at.width, at.height);
  // Used without a null check because MakeRect has just given the note its rectangle.
  note.GetComponent<ui::RectTransform>()->layout.rotation = tilt;
  auto& face = note.AddComponent<ui::Image>();
  face.shape = ui::ImageShape::RoundedRect;
  face.cornerRadius = 0.08f;
  face.color = color;
  face.shadowOffset = {4, -5};
  face.shadowColor = Color{0, 0, 0, 0.18f};
  // The label is a child of the note, so its rectangle starts at 0, 0 and it takes part in the
  // tilt. It ignores the pointer, which leaves presses to the note's own image.
  ui::Text& text = MakeLabel("Label", note, {0, 0, at.width, at.height}, label, 28);
  text.alignment = TextAlign::MiddleCenter;
  return note;
}

}  // namespace notebook
