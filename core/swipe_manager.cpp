/*
 * Lets a rectangle be dragged sideways and reloads the current game once it is far enough from
 * rest. Start keeps the rest position, OnDrag adds the pointer's steps and measures the distance,
 * and deleteFailed tells the next Update to put the rectangle back, after a reload as well as
 * after a short drag.
 */
#include "core/swipe_manager.h"

#include <cmath>

#include "core/game_ui_manager.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace {

engine::ui::RectTransform* RectOf(const engine::Behaviour& behaviour) {
  return behaviour.gameObject().GetComponent<engine::ui::RectTransform>();
}

}  // namespace

void SwipeManager::Start() {
  if (engine::ui::RectTransform* rect = RectOf(*this)) pos0 = rect->layout.anchoredPosition;
}

engine::Vec2 SwipeManager::ToParent(engine::Vec2 screenPoint) const {
  engine::ui::RectTransform* rect = RectOf(*this);
  if (rect == nullptr) return screenPoint;
  engine::ui::Canvas* canvas = rect->RootCanvas();
  engine::ui::Transform2D toScreen =
      canvas != nullptr ? canvas->WorldToScreen() : engine::ui::Transform2D{};
  // The product maps the parent's units to the world and then to the screen, so its inverse brings
  // a pointer into the units of anchoredPosition.
  if (engine::ui::RectTransform* parent = rect->ParentRect()) {
    toScreen = toScreen * parent->Frame().localToWorld;
  }
  return toScreen.Inverse().Apply(screenPoint);
}

void SwipeManager::OnBeginDrag(engine::ui::PointerEventData& event) {
  firstPressPos = ToParent(event.position);
  swiping = true;
}

void SwipeManager::OnDrag(engine::ui::PointerEventData& event) {
  if (!swiping) return;
  engine::ui::RectTransform* rect = RectOf(*this);
  if (rect == nullptr) return;
  engine::Vec2 now = ToParent(event.position);
  rect->layout.anchoredPosition.x += now.x - firstPressPos.x;
  firstPressPos = now;
  debugPos = rect->layout.anchoredPosition.x - pos0.x;
  if (std::abs(debugPos) > static_cast<float>(xForDelete)) {
    swiping = false;
    if (GameUIManager* screen = game.Get()) screen->ReloadCurrentGame();
    deleteFailed = true;
  }
}

void SwipeManager::OnEndDrag(engine::ui::PointerEventData&) {
  if (std::abs(debugPos) <= static_cast<float>(xForDelete)) deleteFailed = true;
  swiping = false;
}

void SwipeManager::Update() {
  if (!deleteFailed) return;
  if (engine::ui::RectTransform* rect = RectOf(*this)) rect->layout.anchoredPosition = pos0;
  deleteFailed = false;
}
