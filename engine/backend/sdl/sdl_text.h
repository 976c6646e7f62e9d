#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;
typedef struct _FcConfig FcConfig;

namespace engine {

// Text through SDL2_ttf for one SDL renderer. A face's font file is the first that opens of: the
// path set here, the environment (ENGINE_FONT_DISPLAY, ENGINE_FONT_PLAIN), fontconfig's match
// for the face's pattern (the one set here, else sans-serif, bold for Display), then DejaVu Sans
// (Bold) where Debian puts it; fontconfig is not loaded while a file before it opens. With none,
// one warning is logged and the face measures and draws as nothing.
class SdlText {
 public:
  // A line of text as a texture: white ink on transparent, rows from the top; tint it to colour.
  struct Rendered {
    SDL_Texture* texture = nullptr;  // owned by the cache; valid until the next Render
    int width = 0;
    int height = 0;
  };

  static constexpr std::size_t FONT_CACHE_SIZE = 16;  // faces × pixel sizes kept open
  // Rendered texts kept: well above what one screen shows, or every frame would render them anew.
  static constexpr std::size_t TEXT_CACHE_SIZE = 256;
  // and the most their pixels may take: a clock's texts, new every tenth of a second, would
  // otherwise keep a few megabytes of ones no longer shown. Twice a full 540 × 960 page of text.
  static constexpr std::size_t TEXT_CACHE_BYTES = 4u << 20;

  explicit SdlText(SDL_Renderer* renderer);
  ~SdlText();
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  // A font file for the face, tried before every other source; empty clears it.
  void SetFontPath(FontFace face, std::string path);
  // The fontconfig pattern searched for the face, e.g. "Comic Neue:bold"; empty: sans-serif.
  void SetFontPattern(FontFace face, std::string pattern);
  // Whether fontconfig and the DejaVu path are searched after the set path and the environment
  // (on by default).
  void UseSystemFonts(bool use);
  // The file the face draws with, or empty when none opens.
  std::string FontPath(FontFace face);

  // Width of the widest line and height of all lines, in pixels.
  Vec2 Measure(std::string_view text, float fontSize, FontFace face);
  // Lines after the first are aligned by the horizontal part of `align`. Empty text, or text no
  // font can draw, gives no texture.
  Rendered Render(std::string_view text, float fontSize, FontFace face, TextAlign align);

  std::size_t CachedTexts() const { return texts_.size(); }
  // The pixels of the rendered texts kept, in bytes.
  std::size_t CachedTextBytes() const { return textBytes_; }

 private:
  struct OpenFont {
    FontFace face;
    int size;
    TTF_Font* font;
    std::uint64_t lastUse;
  };
  struct CachedText {
    std::string text;
    FontFace face;
    int size;
    int column;  // horizontal alignment, 0..2
    Rendered rendered;
    std::uint64_t lastUse;
  };
  struct FaceState {
    std::string codePath;
    std::string pattern;
    std::string resolved;  // the file that opened
    bool searched = false;
    bool failed = false;  // warned once; no further tries until the path changes
  };

  TTF_Font* Font(FontFace face, int size);
  TTF_Font* OpenFirst(FontFace face, int size);
  // Drops the least recently used texts until `incoming` more bytes and one more text fit.
  void MakeRoom(std::size_t incoming);
  void ForgetFace(FontFace face);
  FaceState& State(FontFace face) { return faces_[static_cast<int>(face)]; }

  SDL_Renderer* renderer_;
  bool ttfStarted_ = false;
  bool systemFonts_ = true;
  // fontconfig's configuration, loaded at the first lookup and freed with this object (the
  // library's shared one is never freed).
  FcConfig* fontconfig_ = nullptr;
  std::array<FaceState, 2> faces_;
  std::vector<OpenFont> fonts_;
  std::vector<CachedText> texts_;
  std::size_t textBytes_ = 0;  // of texts_' textures, 4 bytes a pixel
  std::string scratch_;        // a NUL-terminated copy of the text in hand, reused
  std::uint64_t clock_ = 0;
};

}  // namespace engine
