#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

// The page-turn of a screen change: a book whose first page is the photograph of the screen
// that was left. It curls away from the bottom-right corner over `duration` seconds, drawn as
// slices parallel to the fold, shaded over the bend, with edges that fade into what lies
// beneath, and uncovers the new screen; with reduce motion the page fades out instead. It
// switches itself off when done.
class PageCurlBook final : public engine::ui::Graphic {
 public:
  // The scene's own first page, shown when there is no capture; none: no page turn.
  std::shared_ptr<const engine::Sprite> firstPage;
  float duration = 0.6f;
  float fadeDuration = 0.25f;

  // Takes the latest capture as the first page and starts the turn.
  void Init();
  // 0 at the start of the turn, 1 when the page is gone.
  float Progress() const { return progress_; }
  bool Fading() const { return fade_; }
  // Freezes the turn at a point (screenshots and tests).
  void Hold(float progress);

  void Populate(const engine::ui::DrawContext& context) const override;

 protected:
  void Awake() override { raycastTarget = false; }
  void Update() override;

 private:
  void DrawCurl(const engine::ui::DrawContext& context, engine::Rect page) const;

  std::shared_ptr<const engine::Sprite> page_;
  float progress_ = 1;
  bool fade_ = false;
  bool held_ = false;
};
