#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui::test {

// Whether two points agree within the tolerance on both axes.
inline testing::AssertionResult Near(Vec2 actual, Vec2 expected, float tolerance) {
  if (std::abs(actual.x - expected.x) <= tolerance &&
      std::abs(actual.y - expected.y) <= tolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                     << expected.x << ", " << expected.y << ")";
}

// A runtime on a manual clock, a 540 × 960 screen, an overlay canvas covering it (one unit a
// pixel, origin at the screen centre) and the UI's share of the frame.
class UiTest : public testing::Test {
 protected:
  UiTest() : runtime(std::make_unique<ManualClock>(1.0 / 60.0)) {
    Screen::SetSize(540, 960);
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<RectTransform>();
    canvas = &root.AddComponent<Canvas>();
  }
  ~UiTest() override { Screen::SetSize(540, 960); }

  // A rect of `size` whose centre sits at `center` of its parent's centre (the canvas's centre
  // is the screen's).
  GameObject& Rect(const std::string& name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
    GameObject& object =
        GameObject::Create(name, (parent != nullptr ? parent : &canvas->gameObject())->GetHandle());
    object.AddComponent<RectTransform>().SetAnchoredPosition(center).SetSizeDelta(size);
    return object;
  }
  // A rect with an image that takes the pointer.
  GameObject& Box(const std::string& name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
    GameObject& object = Rect(name, center, size, parent);
    object.AddComponent<Image>();
    return object;
  }

  // Screen pixels of a point given from the screen's centre.
  static Vec2 At(Vec2 fromCenter) { return Vec2{270, 480} + fromCenter; }

  // One frame: the input of `feed`, then the UI's input step, then the runtime's frame.
  template <class Feed>
  void Frame(Feed feed) {
    input.BeginFrame();
    feed(input);
    ui.ProcessInput(input);
    runtime.Step();
  }
  void Frame() {
    Frame([](Input&) {});
  }
  void PointerDown(Vec2 at) {
    Frame([&](Input& in) {
      in.MovePointer(at);
      in.PressPointer();
    });
  }
  void PointerMove(Vec2 to) {
    Frame([&](Input& in) { in.MovePointer(to); });
  }
  void PointerUp(Vec2 at) {
    Frame([&](Input& in) {
      in.MovePointer(at);
      in.ReleasePointer();
    });
  }
  void Click(Vec2 at) {
    PointerDown(at);
    PointerUp(at);
  }

  Runtime runtime;
  Input input;
  UiSystem ui;
  Canvas* canvas = nullptr;
};

}  // namespace engine::ui::test
