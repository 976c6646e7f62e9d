#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/math.h"
#include "engine/ui/pointer_events.h"

class GameUIManager;

// On the solution line: a sideways drag moves the line; past xForDelete units it starts the
// game over, and the line always snaps back to rest.
class SwipeManager final : public engine::Behaviour,
                           public engine::ui::IBeginDragHandler,
                           public engine::ui::IDragHandler,
                           public engine::ui::IEndDragHandler {
 public:
  engine::Handle<GameUIManager> game;
  int xForDelete = 20;  // units of the line's parent
  float speed = 0.1f;

  engine::Vec2 pos0;           // the rest position
  engine::Vec2 firstPressPos;  // the pointer's last position, in the parent's units
  bool swiping = false;
  bool deleteFailed = false;
  float debugPos = 0;  // the line's horizontal distance from rest

  void OnBeginDrag(engine::ui::PointerEventData& event) override;
  void OnDrag(engine::ui::PointerEventData& event) override;
  void OnEndDrag(engine::ui::PointerEventData& event) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  // A screen point in the units the line is placed in (its parent's).
  engine::Vec2 ToParent(engine::Vec2 screenPoint) const;
};
