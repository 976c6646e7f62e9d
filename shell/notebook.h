#pragma once

#include <string>
#include <string_view>

#include "engine/backend/host.h"
#include "engine/core/game_object.h"
#include "engine/math.h"
#include "engine/render/draw_list.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// The school-notebook look drawn by code: squared paper with a red margin, ink, and post-it
// notes for what can be pressed. Positions are page units (540 × 960), from the page's top-left.
namespace notebook {

using engine::Color;
using engine::FontFace;
using engine::GameObject;
using engine::Rect;
using engine::TextAlign;
using engine::Vec2;
namespace ui = engine::ui;

inline constexpr Vec2 PAGE_SIZE{540, 960};
inline constexpr Color PAPER = Color::Hex(0xFBF8EF);
inline constexpr Color LETTERBOX = Color::Hex(0xE8E2D0);
inline constexpr Color GRID = Color::Hex(0xD6E4F0);
inline constexpr Color MARGIN = Color::Hex(0xF2A7A7);
inline constexpr Color INK = Color::Hex(0x2B2D42);
inline constexpr Color YELLOW = Color::Hex(0xFFE66D);
inline constexpr Color BLUE = Color::Hex(0xA0C4FF);
inline constexpr Color GREEN = Color::Hex(0x2A9D8F);
inline constexpr float GRID_STEP = 24;
inline constexpr float MARGIN_X = 40;

// The host's share of the look: the fonts, the ink, the portrait page with its darker bands, the
// dialog in paper and ink. The program adds its title and size.
engine::HostOptions HostLook();

// A rect at (x, y) from the top-left of the parent's rect, w × h units.
ui::RectTransform& Place(GameObject& object, float x, float y, float w, float h);
GameObject& MakeRect(std::string name, GameObject& parent, float x, float y, float w, float h);

// The page filling the canvas's reference rect: paper, grid and margin, none taking the pointer.
GameObject& MakePage(GameObject& canvas);
// A canvas scaled to the page, the letterbox around it, and the page on it; returns the page.
GameObject& MakeCanvasPage();

ui::Text& MakeLabel(std::string name, GameObject& parent, Rect at, std::string_view text,
                    float size, FontFace face = FontFace::Display,
                    TextAlign align = TextAlign::MiddleLeft);

// A post-it: a rounded square of `color` with a drop shadow, tilted by `tilt` degrees, and a
// centred ink label in its child "Label".
GameObject& MakePostIt(std::string name, GameObject& parent, Rect at, Color color, float tilt,
                       std::string_view label);

}  // namespace notebook
