#pragma once

#include "engine/core/behaviour.h"

namespace engine::ui {

// Clips what its object's descendants draw to its rect (the screen-aligned bounds of it), and
// hides them from the pointer outside it. Nested masks intersect.
class RectMask2D final : public Behaviour {};

}  // namespace engine::ui
