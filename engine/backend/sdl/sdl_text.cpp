/*
 * Turns strings into textures, or into sizes alone, through SDL_ttf, keeping open fonts and
 * rendered texts for reuse. A request rounds its size to whole pixels and asks Font, which reuses
 * an open font or has OpenFirst walk the Candidates until a file opens; the path found is kept per
 * face, so other sizes skip the search. Both caches drop the entry with the lowest stamp of one
 * shared clock. Changing a face's source throws away its fonts and textures and lets the search
 * run again.
 */
#include "engine/backend/sdl/sdl_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include "engine/log.h"

namespace engine {

namespace {

// The usual Debian files, for when fontconfig finds nothing.
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* DEJAVU_SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int MAX_FONT_PIXELS = 1024;

const char* FaceName(FontFace face) {
  return face == FontFace::Display ? "display" : "plain";
}

// The remainder is the column only while TextAlign lists its values in rows of three, left,
// centre, right: value 5 gives 2. SDL_ttf numbers its wrapped alignments the same way, so Render
// passes the result straight on.
int Column(TextAlign align) {
  return static_cast<int>(align) % 3;
}

// fontconfig's best file for a pattern ("Comic Neue:bold"), or empty: asked of the library in
// this process, with the user's configuration applied as fc-match would. The page in a browser
// has no fontconfig: its fonts are the files it ships.
std::string FontconfigMatch(FcConfig*& config, const std::string& pattern) {
#ifdef __EMSCRIPTEN__
  (void)config;
  (void)pattern;
  return {};
#else
  if (config == nullptr) config = FcInitLoadConfigAndFonts();
  // A failed load leaves config null, so a later lookup tries to load it again.
  if (config == nullptr) return {};
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (wanted == nullptr) return {};
  std::string file;
  // The configuration's rules go in before the library's defaults, which fill in what is still
  // unset; the match expects both to be done.
  if (FcConfigSubstitute(config, wanted, FcMatchPattern)) {
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, wanted, &result)) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        // The path belongs to the match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
  }
  FcPatternDestroy(wanted);
  return file;
#endif
}

// Added when a text is stored and subtracted when it is dropped, so both must give the same number
// for textBytes_ to stay right. 100 × 20 pixels count 8000 bytes; a failed text counts none.
std::size_t TextureBytes(const SdlText::Rendered& rendered) {
  if (rendered.texture == nullptr) return 0;
  return static_cast<std::size_t>(rendered.width) * static_cast<std::size_t>(rendered.height) * 4;
}

// Zero marks a size that isn't finite, for which nothing is measured or drawn. Others are clamped
// to 1..1024 and rounded: 15.5 becomes 16, and 0.2 or a negative size becomes 1.
int PixelSize(float fontSize) {
  if (!std::isfinite(fontSize)) return 0;
  return static_cast<int>(std::lround(std::clamp(fontSize, 1.0f, float(MAX_FONT_PIXELS))));
}

// The files a face may draw with, in order: the set path and the environment's first, then (with
// system fonts) fontconfig's match for the pattern and the DejaVu file. fontconfig, which reads
// its configuration and font cache, is asked only when the files before it do not open.
class Candidates {
 public:
  Candidates(FontFace face, const std::string& codePath, const std::string& pattern,
             FcConfig*& fontconfig, bool system)
      : face_(face), pattern_(pattern), fontconfig_(fontconfig), system_(system) {
    if (!codePath.empty()) files_.push_back(codePath);
    const char* env =
        std::getenv(face == FontFace::Display ? "ENGINE_FONT_DISPLAY" : "ENGINE_FONT_PLAIN");
    // A variable set to the empty string counts as unset.
    if (env && *env) files_.emplace_back(env);
  }

  // The next file to try, or null when none is left.
  const std::string* Next() {
    // The system's files join the list when those before them are used up, and only once. The
    // pointer returned is into files_, which may grow here, so it holds only until the next call.
    if (next_ == files_.size() && system_ && !searched_) AddSystemFonts();
    return next_ < files_.size() ? &files_[next_++] : nullptr;
  }

 private:
  void AddSystemFonts() {
    searched_ = true;
    std::string wanted = !pattern_.empty()            ? pattern_
                         : face_ == FontFace::Display ? "sans-serif:bold"
                                                      : "sans-serif";
    std::string matched = FontconfigMatch(fontconfig_, wanted);
    if (!matched.empty()) files_.push_back(std::move(matched));
    // Added without a look at the disk: the caller learns whether it exists by opening it.
    files_.emplace_back(face_ == FontFace::Display ? DEJAVU_SANS_BOLD : DEJAVU_SANS);
  }

  FontFace face_;
  const std::string& pattern_;
  FcConfig*& fontconfig_;
  bool system_;
  bool searched_ = false;
  std::vector<std::string> files_;
  std::size_t next_ = 0;
};

}  // namespace

SdlText::SdlText(SDL_Renderer* renderer) : renderer_(renderer) {
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    Log::Warning(std::string("Text disabled: SDL_ttf did not start: ") + TTF_GetError());
  }
}

SdlText::~SdlText() {
  // Textures and fonts go before TTF_Quit, as a font can't be closed once the library has shut
  // down. The renderer must still be alive here, because the textures belong to it.
  for (CachedText& t : texts_) {
    if (t.rendered.texture) SDL_DestroyTexture(t.rendered.texture);
  }
  for (OpenFont& f : fonts_) TTF_CloseFont(f.font);
  if (ttfStarted_) TTF_Quit();
#ifndef __EMSCRIPTEN__
  if (fontconfig_ != nullptr) FcConfigDestroy(fontconfig_);
#endif
}

void SdlText::SetFontPath(FontFace face, std::string path) {
  // Forgetting also clears a remembered failure, so the new path gets its try.
  ForgetFace(face);
  State(face).codePath = std::move(path);
}

void SdlText::SetFontPattern(FontFace face, std::string pattern) {
  ForgetFace(face);
  State(face).pattern = std::move(pattern);
}

void SdlText::UseSystemFonts(bool use) {
  systemFonts_ = use;
  ForgetFace(FontFace::Display);
  ForgetFace(FontFace::Plain);
}

std::string SdlText::FontPath(FontFace face) {
  // Opening a font runs the search if it hasn't run yet; the size doesn't matter to the path.
  Font(face, 16);
  return State(face).resolved;
}

void SdlText::ForgetFace(FontFace face) {
  std::erase_if(fonts_, [&](OpenFont& f) {
    if (f.face != face) return false;
    TTF_CloseFont(f.font);
    return true;
  });
  std::erase_if(texts_, [&](CachedText& t) {
    if (t.face != face) return false;
    if (t.rendered.texture) SDL_DestroyTexture(t.rendered.texture);
    // TextureBytes only tests the pointer and reads the sizes, so it may follow the destruction.
    textBytes_ -= TextureBytes(t.rendered);
    return true;
  });
  FaceState& state = State(face);
  state.resolved.clear();
  state.searched = false;
  state.failed = false;
}

TTF_Font* SdlText::OpenFirst(FontFace face, int size) {
  FaceState& state = State(face);
  // The search runs once per face; further sizes open the file it settled on.
  if (state.searched) {
    return state.resolved.empty() ? nullptr : TTF_OpenFont(state.resolved.c_str(), size);
  }
  state.searched = true;
  std::string tried;
  Candidates candidates(face, state.codePath, state.pattern, fontconfig_, systemFonts_);
  while (const std::string* file = candidates.Next()) {
    if (TTF_Font* font = TTF_OpenFont(file->c_str(), size)) {
      state.resolved = *file;
      return font;
    }
    tried += (tried.empty() ? "" : ", ") + *file + " (" + TTF_GetError() + ")";
  }
  // From here on Font returns early for this face, which keeps the warning to one per search.
  state.failed = true;
  Log::Warning(std::string("No font opens for the ") + FaceName(face) +
               " face; its text is not drawn. Tried: " + tried);
  return nullptr;
}

TTF_Font* SdlText::Font(FontFace face, int size) {
  if (!ttfStarted_ || State(face).failed) return nullptr;
  for (OpenFont& f : fonts_) {
    if (f.face == face && f.size == size) {
      f.lastUse = ++clock_;
      return f.font;
    }
  }
  TTF_Font* font = OpenFirst(face, size);
  if (!font) return nullptr;
  // Evicts only after the new font has opened, so a failure costs no cached one.
  if (fonts_.size() >= FONT_CACHE_SIZE) {
    auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                   [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
    TTF_CloseFont(oldest->font);
    fonts_.erase(oldest);
  }
  fonts_.push_back({face, size, font, ++clock_});
  return font;
}

// Splits the text in place in scratch_, since SDL_ttf wants NUL-terminated strings: in "ab",
// newline, "cd" the newline at index 2 becomes NUL, "ab" is measured, then "cd" from index 3. Two
// lines give the font's height plus one line skip; empty text still counts as one line high.
Vec2 SdlText::Measure(std::string_view text, float fontSize, FontFace face) {
  int size = PixelSize(fontSize);
  TTF_Font* font = size > 0 ? Font(face, size) : nullptr;
  if (!font) return {};
  scratch_.assign(text);
  int widest = 0, lines = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = scratch_.find('\n', start);
    bool last = end == std::string::npos;
    if (!last) scratch_[end] = '\0';
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str() + start, &w, &h) == 0) widest = std::max(widest, w);
    ++lines;
    if (last) break;
    start = end + 1;
  }
  float height = TTF_FontHeight(font) + static_cast<float>(lines - 1) * TTF_FontLineSkip(font);
  return {static_cast<float>(widest), height};
}

// A text bigger than the whole budget empties the cache and is then stored alone, as the loop ends
// once nothing is left. Failed texts take no bytes but do count against the number of entries.
void SdlText::MakeRoom(std::size_t incoming) {
  while (!texts_.empty() &&
         (texts_.size() >= TEXT_CACHE_SIZE || textBytes_ + incoming > TEXT_CACHE_BYTES)) {
    auto oldest = std::min_element(texts_.begin(), texts_.end(),
                                   [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
    if (oldest->rendered.texture) SDL_DestroyTexture(oldest->rendered.texture);
    textBytes_ -= TextureBytes(oldest->rendered);
    texts_.erase(oldest);
  }
}

SdlText::Rendered SdlText::Render(std::string_view text, float fontSize, FontFace face,
                                  TextAlign align) {
  int size = PixelSize(fontSize);
  if (text.empty() || size == 0) return {};
  int column = Column(align);
  for (CachedText& t : texts_) {
    // Sizes are compared after rounding, so 15.8 and 16.2 share one texture. A remembered failure
    // is found here too and returns its null texture.
    if (t.size == size && t.face == face && t.column == column && t.text == text) {
      t.lastUse = ++clock_;
      return t.rendered;
    }
  }
  TTF_Font* font = Font(face, size);
  if (!font) return {};
  scratch_.assign(text);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (scratch_.find('\n') != std::string::npos) {
    // One open font serves texts of different alignments, so the column is set before each wrapped
    // rendering. The wrap width of 0 breaks at newlines only.
    TTF_SetFontWrappedAlign(font, column);
    surface = TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), white, 0);
  } else {
    surface = TTF_RenderUTF8_Blended(font, scratch_.c_str(), white);
  }
  // A text that fails is remembered without a texture, so it is reported once, not every frame.
  Rendered rendered;
  if (surface) {
    rendered.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    rendered.width = surface->w;
    rendered.height = surface->h;
    SDL_FreeSurface(surface);
  }
  if (rendered.texture) {
    SDL_SetTextureBlendMode(rendered.texture, SDL_BLENDMODE_BLEND);
  } else {
    // Clears the size as well, for a surface that was made but could not become a texture.
    rendered = {};
    Log::Warning("A text of " + std::to_string(text.size()) +
                 " bytes could not be drawn: " + TTF_GetError());
  }
  const std::size_t bytes = TextureBytes(rendered);
  // Room is made before the new entry is added, so the texture about to be returned can't be the
  // one evicted.
  MakeRoom(bytes);
  textBytes_ += bytes;
  texts_.push_back({std::string(text), face, size, column, rendered, ++clock_});
  return rendered;
}

}  // namespace engine
