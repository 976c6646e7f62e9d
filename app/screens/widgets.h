#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "shell/notebook.h"

// The pieces every screen of the game is made of, in the notebook look. Positions are page units
// (540 × 960) from the page's top-left, as in the notebook kit.
namespace screens {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Rect;
namespace ui = engine::ui;

inline constexpr Color RED = Color::Hex(0xE63946);
inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color PINK = Color::Hex(0xFFADAD);
inline constexpr Color MINT = Color::Hex(0xB9FBC0);

// A canvas scaled to the page, the letterbox around it and the page (the part a scene change
// photographs), with the page-turn book over it; returns the page.
GameObject& MakeScreen();

// A text whose words come from the language file under `key` when it has one.
ui::Text& MakeText(std::string name, GameObject& parent, Rect at, std::string_view text, float size,
                   std::string_view key = {}, engine::FontFace face = engine::FontFace::Display,
                   engine::TextAlign align = engine::TextAlign::MiddleCenter);

// The screen's title, centred at the top, underlined in red like a heading in an exercise book.
ui::Text& MakeHeading(GameObject& page, std::string_view text, std::string_view key, float y = 36);

// A post-it that works as a button: it shrinks while pressed and clicks.
GameObject& MakeNoteButton(std::string name, GameObject& parent, Rect at, Color color, float tilt,
                           std::string_view label, float size = 30, std::string_view key = {});
// The words of a menu note: a name in the display face over a line of detail in the plain one,
// `width` wide, left-aligned.
struct NoteWords {
  std::string_view name, nameKey, detail, detailKey;
};
void WriteNote(GameObject& note, const NoteWords& words, float width, float nameSize);

// A round paper button with a symbol (DejaVu's ← ↻ ♪ ? ...).
GameObject& MakeRoundButton(std::string name, GameObject& parent, Rect at, std::string_view glyph,
                            Color color = WHITE, float glyphSize = 30);

// Runs `action` on each click of the object's button.
void OnClick(GameObject& button, std::function<void()> action);
// Calls the behaviour's operation on each click, while the behaviour lives.
template <class B>
void OnClick(GameObject& button, Handle<B> target, void (B::*operation)()) {
  OnClick(button, [target, operation] {
    if (B* behaviour = target.Get()) (behaviour->*operation)();
  });
}

// The music switch with its on and off icons, found again by their tags after every scene load.
GameObject& MakeMusicSwitch(GameObject& parent, float x, float y);

// A ring of eight dots, darkening round the ring: a busy indicator (something turns it).
GameObject& MakeSpinnerRing(std::string name, GameObject& parent, float x, float y);

// A text field on a paper card: the engine's field with its caret, the typed text in `size` and
// a hint in the plain face while it is empty. The field is on the returned object.
GameObject& MakeTextField(std::string name, GameObject& parent, Rect at, float size,
                          std::string_view hint, std::string_view hintKey,
                          std::size_t characterLimit);

// A rounded paper card on the object: `radius` a fraction of the shorter side, a soft shadow
// `lift` units down-right.
ui::Image& MakeCard(GameObject& object, Color color, float radius, float lift, float shade = 0.2f);

// A dark veil over the whole page (for dialogs and results); takes the pointer so nothing under
// it can be pressed.
GameObject& MakeVeil(std::string name, GameObject& parent, float alpha = 0.35f);

template <class T>
Handle<T> HandleOf(T& component) {
  return component.template HandleAs<T>();
}

}  // namespace screens
