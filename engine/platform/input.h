#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class Key : std::uint8_t {
  Unknown,
  Escape,
  Enter,
  Backspace,
  Delete,
  Tab,
  Space,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Count
};

// Keys, pointer, touches and typed text as of this frame. The backend (or the script driver)
// feeds it at the start of each frame; screens and UI read it. Escape is the back key.
class Input {
 public:
  // The frame's input of the running host, or null when no host runs (a bare test runtime).
  // Behaviours read input through this and never include a backend.
  static Input* Current();
  // The host registers its Input while it lives; null uninstalls. Main thread only.
  static void SetCurrent(Input* input);

  struct Touch {
    int id = 0;
    Vec2 position;  // screen pixels, origin bottom-left
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
  };

  // Feeding, by the backend: BeginFrame first, then the frame's events.
  void BeginFrame();
  void PressKey(Key key);
  void ReleaseKey(Key key);
  void MovePointer(Vec2 position);
  void PressPointer(int button = 0);
  void ReleasePointer(int button = 0);
  void TypeText(std::string_view text);
  // Mouse wheel notches (fractions for smooth wheels): y > 0 away from the user, x > 0 right.
  // Adds up over the frame.
  void AddScroll(Vec2 notches);
  void SetTouches(std::vector<Touch> touches);

  // Reading.
  bool GetKey(Key key) const;      // held
  bool GetKeyDown(Key key) const;  // pressed this frame
  bool GetKeyUp(Key key) const;    // released this frame
  bool GetPointer(int button = 0) const;
  bool GetPointerDown(int button = 0) const;
  bool GetPointerUp(int button = 0) const;
  Vec2 PointerPosition() const { return pointer_; }
  // Text typed this frame, UTF-8.
  std::string_view TypedText() const { return typed_; }
  const std::vector<Touch>& Touches() const { return touches_; }
  // The wheel's notches this frame.
  Vec2 ScrollDelta() const { return scroll_; }

 private:
  static constexpr int KEY_COUNT = static_cast<int>(Key::Count);
  static constexpr int BUTTONS = 3;
  std::array<bool, KEY_COUNT> held_{}, down_{}, up_{};
  std::array<bool, BUTTONS> pointerHeld_{}, pointerDown_{}, pointerUp_{};
  Vec2 pointer_;
  Vec2 scroll_;
  std::string typed_;
  std::vector<Touch> touches_;
};

}  // namespace engine
