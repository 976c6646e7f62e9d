#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/platform/input.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_renderer.h"

namespace engine::ui {

// Turns the frame's pointer and keyboard input into UI events. Pointer: a press goes to the
// topmost raycast target under the pointer (see the handler interfaces for who receives what);
// moving the pressed pointer dragThreshold pixels or more from where it went down begins a drag
// of the nearest drag handler, and a drag cancels the click. The wheel scrolls the nearest scroll
// handler under the pointer. Keyboard: typed text and keys go to
// the selected object.
class EventSystem {
 public:
  float dragThreshold = 10;  // pixels

  EventSystem();
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The newest event system alive, or null.
  static EventSystem* Current();

  // Once a frame, after the frame's input is fed (step 1).
  void Process(const Input& input);

  // The topmost raycast target at the point (screen pixels), or null.
  GameObject* Raycast(Vec2 screenPoint);
  // Every raycast target at the point, topmost first; `out` is reused.
  void RaycastAll(Vec2 screenPoint, std::vector<GameObject*>& out);

  GameObject* Selected() const { return selected_.Get(); }
  // Deselects the previous object (OnDeselect) and selects this one (OnSelect); null clears.
  void SetSelected(GameObject* object);
  bool IsPointerPressed() const { return pressed_; }

  // For scripts and tests: press and release at the object's centre, delivering down, up and
  // click to it (or its nearest handlers) whatever lies on top. False when nothing handled it.
  bool Tap(GameObject& object);
  // For scripts and tests: press at the object's centre, move by `delta` pixels in `steps`
  // frames' worth of moves, release. False when nothing handled the drag.
  bool Drag(GameObject& object, Vec2 delta, int steps = 4);

 private:
  void Press(Vec2 position, GameObject* hit);
  void Move(Vec2 position);
  void Release(Vec2 position, GameObject* hit);
  void BeginDrag();
  void Scroll(Vec2 position, Vec2 notches);
  void SendKeyboard(const Input& input);
  static Vec2 CenterOf(GameObject& object);

  EventSystem* previous_ = nullptr;
  UiRenderer walker_;
  std::vector<GameObject*> hits_;
  PointerEventData pointer_;
  Handle<GameObject> clickTarget_;  // the click handler under the press
  Handle<GameObject> selected_;
  bool pressed_ = false;
  bool eligibleForClick_ = false;
};

}  // namespace engine::ui
