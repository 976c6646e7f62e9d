#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/frame_diff.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Color;
struct SDL_FPoint;

namespace engine {

class SdlShapeCache;
class SdlText;

// The engine's renderer over an SDL_Renderer: a window's, or a software one drawing into an
// offscreen surface. Draw converts screen space (origin bottom-left, y up) to SDL's rows from
// the top. Textures are uploaded on first use and again when their Version() changes; entries
// of textures that are gone are dropped at the next Draw. On the software renderer, shapes that
// stay as they were are blitted from textures (SdlShapeCache), with the same pixels.
class SdlRenderer final : public Renderer {
 public:
  // A layer is worth keeping from this many commands on, once they have stayed as they were
  // for this many frames.
  static constexpr std::size_t MIN_LAYER_COMMANDS = 8;
  static constexpr int LAYER_STABLE_FRAMES = 8;

  // Takes ownership of `renderer`, and of `target`, the surface it draws into, when given.
  explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  Vec2 OutputSize() const override;
  void Clear(Color color) override;
  void Draw(const DrawList& list) override;
  Image ReadPixels(int x, int y, int width, int height) override;
  Vec2 MeasureText(std::string_view text, float fontSize, FontFace face) override;

  // Draws a whole frame: the clear colour, then the lists in order. A target that keeps its
  // pixels (software: offscreen or a software window) is redrawn only where the lists differ
  // from the last DrawFrame's; a GPU target is redrawn whole. Returns false, drawing nothing,
  // when nothing changed and `force` is off: the target still shows the last frame.
  bool DrawFrame(Color clear, std::initializer_list<const DrawList*> lists, bool force = false);
  // The next DrawFrame redraws everything (the pixels were lost, or drawn over by others).
  void InvalidateFrame() { diff_.Invalidate(); }
  // What the last DrawFrame redrew: nothing, a region (LastRegion) or everything.
  FrameDiff::Change LastChange() const { return lastChange_; }
  const std::vector<Rect>& LastRegions() const { return regions_; }

  // Shows the frame in the window; nothing for an offscreen target.
  void Present();
  // For code that draws through SDL itself (the immediate-mode UI's backend).
  SDL_Renderer* Native() const { return renderer_; }
  SdlText& Text() { return *text_; }
  std::size_t CachedTextures() const { return textures_.size(); }
  // The filled shapes kept as textures (software only).
  const SdlShapeCache* Shapes() const { return shapes_.get(); }
  // How many of the bottom list's first commands DrawFrame copies from its layer; 0: none.
  std::size_t LayerCommands() const { return layer_.count; }

 private:
  struct Uploaded {
    std::weak_ptr<const Texture> owner;
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
  };
  // Software: the frame's first commands, drawn over the clear colour, kept in a texture of the
  // frame's own format: a redraw copies their pixels instead of drawing them again.
  struct Layer {
    SDL_Texture* texture = nullptr;
    std::size_t count = 0;  // the commands it holds; 0: none (not made, or changed since)
    Vec2 size;
    Color clear;
    std::size_t stablePrefix = 0;  // the fewest commands unchanged over the frames counted
    int stableFrames = 0;
    bool unsupported = false;  // the renderer can't make such a texture
  };
  // Pixels, origin bottom-left.
  struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // The list's commands from `from` up to `to`; `first` is the index of the list's first command
  // in the frame's diff, for their bounds.
  void DrawCommands(const DrawList& list, const Rect* region, std::size_t first = 0,
                    std::size_t from = 0, std::size_t to = SIZE_MAX);
  void RedrawRegion(Color clear, std::initializer_list<const DrawList*> lists, const Rect& region);
  // Drops the layer when its commands changed, and makes it of the bottom list's first
  // commands once they have stayed as they were for LAYER_STABLE_FRAMES frames.
  void UpdateLayer(Color clear, const DrawList* bottom);
  // Copies the layer's pixels of the rectangle (SDL rows; null: all) to the target; false
  // without a layer.
  bool CopyLayer(const SDL_Rect* rect);
  void DrawShape(const DrawCommand& command);
  void DrawTexture(const DrawCommand& command);
  void DrawMesh(const DrawCommand& command);
  void DrawText(const DrawCommand& command);
  // A quad in screen pixels; `uv` in the SDL texture's own 0..1 (rows from its first).
  void DrawQuad(const std::array<Vec2, 4>& corners, Rect uv, SDL_Texture* texture, Color color);
  // Triangles are collected in vertices_ and indices_, then submitted in one call.
  void BeginGeometry();
  int AddVertex(Vec2 screen, SDL_Color color, SDL_FPoint uv);
  void AddTriangle(int a, int b, int c);
  void SubmitGeometry(SDL_Texture* texture);
  // False (warned once) when a vertex lies too far out for the software rasterizer.
  bool WithinReach();
  // An axis-aligned quad as an SDL rectangle (rows from the top).
  SDL_FRect SdlRect(const std::array<Vec2, 4>& corners) const;
  void PushClip(Rect clip);
  void PopClip();
  void ApplyClip();
  SDL_Texture* Upload(const std::shared_ptr<const Texture>& texture);
  void DropGoneTextures();

  SDL_Renderer* renderer_;
  SDL_Surface* target_;
  std::unique_ptr<SdlText> text_;
  std::unique_ptr<SdlShapeCache> shapes_;  // software only
  std::unordered_map<const Texture*, Uploaded> textures_;
  std::vector<Vec2> outline_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<PixelRect> clips_;
  FrameDiff diff_;
  FrameDiff::TextMeasure measure_;
  FrameDiff::Change lastChange_ = FrameDiff::Change::None;
  std::vector<Rect> regions_;
  Layer layer_;
  std::uint32_t outputFormat_ = 0;  // the target's pixel format
  bool software_ = false;
  bool clippedOut_ = false;  // the current clip is empty: draw nothing until it is popped
  float outputHeight_ = 0;   // for the flip to SDL rows, taken at each Draw
  bool warnedGeometry_ = false;
};

// A software renderer into a width × height offscreen surface: no window, no display, the same
// pixels on every machine. Null (logged) when it can't be made.
std::unique_ptr<SdlRenderer> MakeOffscreenRenderer(int width, int height);

// A window's renderer: SDL_RENDER_DRIVER's when the user names one; else OpenGL (or another
// accelerated one) on a GPU, and SDL's software renderer, framebuffer acceleration off, where
// there is none or OpenGL would run on the CPU. Null (logged) when none can be made.
std::unique_ptr<SdlRenderer> MakeWindowRenderer(SDL_Window* window, bool vsync);

}  // namespace engine
