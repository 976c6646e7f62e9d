/*
 * Collects a frame's input events into arrays that readers query until the next BeginFrame(). Held
 * state lasts across frames, while the down and up flags, typed text and scroll cover one frame.
 * Calling BeginFrame() after the frame's events would wipe those.
 */
#include "engine/platform/input.h"

#include <utility>

namespace engine {

namespace {

int KeyIndex(Key key) {
  int index = static_cast<int>(key);
  // Unknown, Count and anything beyond become -1, which callers test before indexing, since the
  // arrays have exactly Count entries.
  if (key == Key::Unknown || index < 0 || index >= static_cast<int>(Key::Count)) return -1;
  return index;
}

bool ValidButton(int button, int count) {
  return button >= 0 && button < count;
}

Input* current = nullptr;

}  // namespace

Input* Input::Current() {
  return current;
}

void Input::SetCurrent(Input* input) {
  current = input;
}

void Input::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  pointerDown_.fill(false);
  pointerUp_.fill(false);
  typed_.clear();
  scroll_ = {};
  // A touch that ended last frame is gone; the others keep still until the backend moves them.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
  // Has to follow the erase: done first, it would overwrite Ended and finished touches would never
  // be removed.
  for (Touch& touch : touches_) touch.phase = Touch::Phase::Stationary;
}

void Input::PressKey(Key key) {
  int i = KeyIndex(key);
  if (i < 0 || held_[i]) return;  // key repeat is not a new press
  held_[i] = true;
  down_[i] = true;
}

void Input::ReleaseKey(Key key) {
  int i = KeyIndex(key);
  if (i < 0 || !held_[i]) return;
  // The down flag stays set, so a key pressed and released within one frame reports both
  // GetKeyDown and GetKeyUp while GetKey is already false.
  held_[i] = false;
  up_[i] = true;
}

void Input::MovePointer(Vec2 position) {
  pointer_ = position;
}

void Input::PressPointer(int button) {
  if (!ValidButton(button, BUTTONS) || pointerHeld_[button]) return;
  pointerHeld_[button] = true;
  pointerDown_[button] = true;
}

void Input::ReleasePointer(int button) {
  if (!ValidButton(button, BUTTONS) || !pointerHeld_[button]) return;
  pointerHeld_[button] = false;
  pointerUp_[button] = true;
}

void Input::TypeText(std::string_view text) {
  typed_.append(text);
}

void Input::AddScroll(Vec2 notches) {
  scroll_ += notches;
}

void Input::SetTouches(std::vector<Touch> touches) {
  // Replaces the whole list, so touches that have not moved must be passed again or they vanish.
  touches_ = std::move(touches);
}

bool Input::GetKey(Key key) const {
  int i = KeyIndex(key);
  return i >= 0 && held_[i];
}

bool Input::GetKeyDown(Key key) const {
  int i = KeyIndex(key);
  return i >= 0 && down_[i];
}

bool Input::GetKeyUp(Key key) const {
  int i = KeyIndex(key);
  return i >= 0 && up_[i];
}

bool Input::GetPointer(int button) const {
  return ValidButton(button, BUTTONS) && pointerHeld_[button];
}

bool Input::GetPointerDown(int button) const {
  return ValidButton(button, BUTTONS) && pointerDown_[button];
}

bool Input::GetPointerUp(int button) const {
  return ValidButton(button, BUTTONS) && pointerUp_[button];
}

}  // namespace engine
