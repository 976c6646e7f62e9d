/*
 * Turns a frame's input into calls on UI handler interfaces. Process runs press, move, release,
 * scroll and keyboard in that order. Press picks the receivers and stores them in pointer_ and
 * clickTarget_, Move and Release look them up again, and Release clears them at the end. Receivers
 * are kept as handles and tested for null before use, since several frames may pass between press
 * and release. Tap and Drag run the same private steps without an Input.
 */
#include "engine/ui/event_system.h"

#include <array>

#include "base/utf8.h"
#include "engine/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

// Head of a chain: a new system stores the one it displaces in previous_ and its destructor puts
// that one back, so systems are expected to be destroyed in reverse order of construction.
EventSystem* current = nullptr;

// The order here is the order of delivery when several keys go down in one frame: an erase reaches
// the handler before an Enter that ends the edit.
constexpr std::array<Key, 9> EDIT_KEYS = {Key::Backspace, Key::Delete, Key::Enter,
                                          Key::Escape,    Key::Tab,    Key::Left,
                                          Key::Right,     Key::Home,   Key::End};

}  // namespace

EventSystem::EventSystem() : previous_(current) {
  current = this;
}

EventSystem::~EventSystem() {
  if (current == this) current = previous_;
}

EventSystem* EventSystem::Current() {
  return current;
}

// A press and release within one frame still give a full click, because both are tested here in
// that order. Move runs before Release, so the last stretch of motion can still start a drag and
// cancel the click.
void EventSystem::Process(const Input& input) {
  Vec2 position = input.PointerPosition();
  if (input.GetPointerDown()) Press(position, Raycast(position));
  if (pressed_) Move(position);
  if (pressed_ && input.GetPointerUp()) Release(position, Raycast(position));
  if (input.ScrollDelta() != Vec2{}) Scroll(position, input.ScrollDelta());
  SendKeyboard(input);
}

GameObject* EventSystem::Raycast(Vec2 screenPoint) {
  const std::vector<RaycastTarget>& targets = walker_.CollectTargets();
  // Walked from the end because later graphics are drawn over earlier ones, so the first hit is
  // the topmost.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->Contains(screenPoint)) return &it->graphic->gameObject();
  }
  return nullptr;
}

void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<GameObject*>& out) {
  out.clear();
  const std::vector<RaycastTarget>& targets = walker_.CollectTargets();
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->Contains(screenPoint)) out.push_back(&it->graphic->gameObject());
  }
}

void EventSystem::SetSelected(GameObject* object) {
  GameObject* previous = selected_.Get();
  if (previous == object) return;
  // Updated before either callback, so a handler that asks Selected() in OnDeselect sees the new
  // object. InputField::EndEdit relies on this to leave the new selection alone.
  selected_ = object != nullptr ? object->GetHandle() : Handle<GameObject>{};
  if (previous != nullptr)
    ExecuteOn<ISelectHandler>(*previous, [](ISelectHandler& h) { h.OnDeselect(); });
  if (object != nullptr)
    ExecuteOn<ISelectHandler>(*object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Press(Vec2 position, GameObject* hit) {
  pointer_ = {};
  pointer_.position = position;
  pointer_.pressPosition = position;
  pointer_.pointerCurrentRaycast = hit != nullptr ? hit->GetHandle() : Handle<GameObject>{};
  pressed_ = true;
  eligibleForClick_ = true;

  GameObject* clickHandler = FindHandler<IPointerClickHandler>(hit);
  clickTarget_ = clickHandler != nullptr ? clickHandler->GetHandle() : Handle<GameObject>{};
  GameObject* press = FindHandler<IPointerDownHandler>(hit);
  // Without a down handler the click handler stands in as the pressed object, so it still gets its
  // OnPointerUp.
  if (press == nullptr) press = clickHandler;
  pointer_.pointerPress = press != nullptr ? press->GetHandle() : Handle<GameObject>{};
  GameObject* drag = FindHandler<IDragHandler>(hit);
  pointer_.pointerDrag = drag != nullptr ? drag->GetHandle() : Handle<GameObject>{};

  // Finding no select handler gives null, which clears the selection; this is how a press
  // elsewhere ends an InputField's edit.
  SetSelected(FindHandler<ISelectHandler>(hit));
  if (GameObject* target = pointer_.pointerPress.Get()) {
    ExecuteOn<IPointerDownHandler>(*target,
                                   [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
  }
}

// The threshold is measured from the press position, but delta from the previous move. With a
// threshold of 10, moves from x = 0 to 6 and then 12 start the drag on the second move, whose
// OnDrag carries a delta of 6. A move without motion sends no OnDrag.
void EventSystem::Move(Vec2 position) {
  pointer_.delta = position - pointer_.position;
  pointer_.position = position;
  if (!pointer_.dragging && pointer_.pointerDrag &&
      (position - pointer_.pressPosition).Length() >= dragThreshold) {
    BeginDrag();
  }
  if (!pointer_.dragging || pointer_.delta == Vec2{}) return;
  if (GameObject* target = pointer_.pointerDrag.Get()) {
    ExecuteOn<IDragHandler>(*target, [&](IDragHandler& h) { h.OnDrag(pointer_); });
  }
}

void EventSystem::BeginDrag() {
  pointer_.dragging = true;
  eligibleForClick_ = false;
  GameObject* press = pointer_.pointerPress.Get();
  // A pressed object other than the dragged one gets its OnPointerUp now, and clearing the handle
  // keeps Release from sending a second. When both are the same object, it stays pressed until
  // Release.
  if (press != nullptr && !(pointer_.pointerPress == pointer_.pointerDrag)) {
    ExecuteOn<IPointerUpHandler>(*press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    pointer_.pointerPress.Reset();
  }
  if (GameObject* target = pointer_.pointerDrag.Get()) {
    ExecuteOn<IBeginDragHandler>(*target, [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
  }
}

void EventSystem::Release(Vec2 position, GameObject* hit) {
  pointer_.position = position;
  pointer_.pointerCurrentRaycast = hit != nullptr ? hit->GetHandle() : Handle<GameObject>{};
  if (GameObject* press = pointer_.pointerPress.Get()) {
    ExecuteOn<IPointerUpHandler>(*press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
  }
  GameObject* clickHandler = FindHandler<IPointerClickHandler>(hit);
  // The click needs the same handler under press and release. Sliding off and back still clicks,
  // provided no drag began meanwhile.
  if (eligibleForClick_ && clickHandler != nullptr && clickTarget_.Get() == clickHandler) {
    ExecuteOn<IPointerClickHandler>(*clickHandler,
                                    [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
  }
  if (pointer_.dragging) {
    if (GameObject* target = pointer_.pointerDrag.Get()) {
      ExecuteOn<IEndDragHandler>(*target, [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
    }
  }
  // Cleared only after the callbacks, which still see dragging and the handles as they were.
  pressed_ = false;
  pointer_.dragging = false;
  pointer_.pointerPress.Reset();
  pointer_.pointerDrag.Reset();
  clickTarget_.Reset();
}

void EventSystem::Scroll(Vec2 position, Vec2 notches) {
  GameObject* target = FindHandler<IScrollHandler>(Raycast(position));
  if (target == nullptr) return;
  // A separate event, so turning the wheel during a press leaves pointer_ untouched.
  PointerEventData event;
  event.position = position;
  event.scrollDelta = notches;
  event.pointerCurrentRaycast = target->GetHandle();
  ExecuteOn<IScrollHandler>(*target, [&](IScrollHandler& h) { h.OnScroll(event); });
}

void EventSystem::SendKeyboard(const Input& input) {
  GameObject* selected = selected_.Get();
  if (selected == nullptr) return;
  std::string_view typed = input.TypedText();
  // Text goes before keys, so characters typed in the same frame as Enter are part of the
  // submitted text. Refused text does not hold back the keys.
  if (!typed.empty()) {
    if (base::IsValidUtf8(typed)) {
      ExecuteOn<IKeyboardHandler>(*selected, [&](IKeyboardHandler& h) { h.OnTextInput(typed); });
    } else {
      Log::Warning("UI: typed text refused: not valid UTF-8");
    }
  }
  for (Key key : EDIT_KEYS) {
    if (!input.GetKeyDown(key)) continue;
    // A handler may deselect (Enter ends an edit); keys after that go nowhere.
    if (!(selected_ == selected->GetHandle())) break;
    ExecuteOn<IKeyboardHandler>(*selected, [&](IKeyboardHandler& h) { h.OnKeyDown(key); });
  }
}

Vec2 EventSystem::CenterOf(GameObject& object) {
  auto* rect = object.GetComponent<RectTransform>();
  if (rect == nullptr) return {};
  std::array<Vec2, 4> corners = rect->GetScreenCorners();
  // Corners 0 and 2 are opposite, so their midpoint is the centre even of a rotated rect.
  return (corners[0] + corners[2]) * 0.5f;
}

bool EventSystem::Tap(GameObject& object) {
  // Finishes a press still in progress, so its object gets its up and end-drag events before Press
  // overwrites pointer_.
  if (pressed_) Release(pointer_.position, nullptr);
  Vec2 center = CenterOf(object);
  Press(center, &object);
  // Read before Release, which resets both handles.
  bool handled = pointer_.pointerPress || clickTarget_;
  Release(center, &object);
  return handled;
}

bool EventSystem::Drag(GameObject& object, Vec2 delta, int steps) {
  if (pressed_) Release(pointer_.position, nullptr);
  Vec2 start = CenterOf(object);
  Press(start, &object);
  bool handled = static_cast<bool>(pointer_.pointerDrag);
  // Fewer than one step counts as one, which also avoids dividing by zero. A delta of (40, 0) in 4
  // steps moves to 10, 20, 30 and 40 pixels from the start.
  int count = steps < 1 ? 1 : steps;
  for (int i = 1; i <= count; ++i) Move(start + delta * (static_cast<float>(i) / count));
  Release(start + delta, Raycast(start + delta));
  return handled;
}

}  // namespace engine::ui
