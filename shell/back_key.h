#pragma once

#include <functional>

#include "engine/core/behaviour.h"

// The back key (Escape) goes to the topmost open layer first: a dialog or a sheet over the
// screen, which closes. A screen acts on the key only when no layer is open, so one press
// never closes a sheet and leaves the screen under it too.
class BackKeyLayer final : public engine::Behaviour {
 public:
  // What the key does to the layer; null: the layer's object is destroyed.
  std::function<void()> close;
  // The canvas order the layer draws at: the highest open one takes the key, the one opened
  // last among equals.
  int order = 0;

  // The back key was pressed this frame and neither a layer nor another screen took it: the
  // caller takes it now (a layer it opens in answer does not close in the same frame).
  static bool ScreenMayTake();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};
