#pragma once

#include <string_view>

#include "engine/core/callback_guard.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/math.h"
#include "engine/platform/input.h"

namespace engine::ui {

// One pointer's state as the event system delivers it. Positions are screen pixels, origin
// bottom-left.
struct PointerEventData {
  Vec2 position;
  Vec2 delta;          // movement since the previous event of this press
  Vec2 pressPosition;  // where the press began
  Vec2 scrollDelta;    // wheel notches of a scroll event (y > 0 away from the user)
  int button = 0;
  bool dragging = false;                     // a drag began (the pointer moved past the threshold)
  Handle<GameObject> pointerPress;           // receives up and click
  Handle<GameObject> pointerDrag;            // receives the drag events
  Handle<GameObject> pointerCurrentRaycast;  // the topmost raycast target under the pointer
};

// Interfaces a component implements to receive pointer events. An event goes to the topmost
// raycast target under the pointer or to its nearest ancestor with a handler for it; on that
// object every active and enabled component implementing the interface receives it.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
// To the object that received the press, when it ends (or when a drag of another object starts).
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
// A press and release over the same object with no drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
// Once the pointer moved past the drag threshold while pressed.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
// Each frame the pointer moves during a drag (and once with the move that began it).
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
// When the press that dragged ends.
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};

// The mouse wheel turned over the object (event.scrollDelta); sent whether or not a press lasts.
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& event) = 0;
};

// The event system's selected object: a press selects the nearest handler under the pointer
// (or nothing), so a text field gains and loses keyboard focus.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
};
// Keyboard input for the selected object.
class IKeyboardHandler {
 public:
  virtual ~IKeyboardHandler() = default;
  // UTF-8 text typed this frame (already checked to be valid UTF-8).
  virtual void OnTextInput(std::string_view text) = 0;
  virtual void OnKeyDown(Key key) = 0;
};

// Calls `fn(handler)` on every active and enabled component of `object` implementing H;
// returns whether there was one. An exception escaping a handler (a button's click listener, a
// field's submit listener) is logged with the object's name and the others still run.
template <class H, class Fn>
bool ExecuteOn(GameObject& object, Fn&& fn) {
  bool any = false;
  for (H* handler : object.GetComponents<H>()) {
    auto* component = dynamic_cast<Component*>(handler);
    if (component == nullptr || !component->IsActiveAndEnabled()) continue;
    GuardCallback("a UI event", &object, [&] { fn(*handler); });
    any = true;
  }
  return any;
}

// The object itself or its nearest ancestor with an active and enabled H, or null.
template <class H>
GameObject* FindHandler(GameObject* object) {
  for (GameObject* o = object; o != nullptr; o = o->Parent()) {
    for (H* handler : o->GetComponents<H>()) {
      auto* component = dynamic_cast<Component*>(handler);
      if (component != nullptr && component->IsActiveAndEnabled()) return o;
    }
  }
  return nullptr;
}

}  // namespace engine::ui
