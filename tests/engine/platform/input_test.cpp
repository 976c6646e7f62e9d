/*
 * Checks how platform events become the state that one frame reads. BeginFrame opens each frame:
 * it drops what lasts a single frame, such as presses, releases and typed text, and keeps what is
 * still held. The events of that frame come after it, then the queries.
 */
#include "engine/platform/input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Input, KeyIsDownForOneFrameAndHeldUntilReleased) {
  Input input;
  input.BeginFrame();
  input.PressKey(Key::Escape);
  EXPECT_TRUE(input.GetKeyDown(Key::Escape));
  EXPECT_TRUE(input.GetKey(Key::Escape));

  input.BeginFrame();
  input.PressKey(Key::Escape);  // auto-repeat from the OS
  EXPECT_FALSE(input.GetKeyDown(Key::Escape));
  EXPECT_TRUE(input.GetKey(Key::Escape));

  input.BeginFrame();
  input.ReleaseKey(Key::Escape);
  EXPECT_TRUE(input.GetKeyUp(Key::Escape));
  EXPECT_FALSE(input.GetKey(Key::Escape));
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyUp(Key::Escape));
}

TEST(Input, TapWithinOneFrameReadsAsDownAndUp) {
  Input input;
  input.BeginFrame();
  input.MovePointer({10, 20});
  input.PressPointer();
  input.ReleasePointer();
  // Down and up are remembered apart from the held state, so a tap that starts and ends between
  // two frames isn't missed.
  EXPECT_TRUE(input.GetPointerDown());
  EXPECT_TRUE(input.GetPointerUp());
  EXPECT_FALSE(input.GetPointer());
  EXPECT_EQ(input.PointerPosition(), (Vec2{10, 20}));
}

TEST(Input, OutOfRangeKeysAndButtonsAreIgnored) {
  Input input;
  input.BeginFrame();
  input.PressKey(Key::Unknown);
  input.PressKey(Key::Count);
  input.PressKey(static_cast<Key>(250));
  input.PressPointer(-1);
  // Buttons run from 0 to 2, so -1 and 3 are the nearest wrong values on each side.
  input.PressPointer(3);
  EXPECT_FALSE(input.GetKey(Key::Unknown));
  EXPECT_FALSE(input.GetKeyDown(static_cast<Key>(250)));
  EXPECT_FALSE(input.GetPointer(-1));
  EXPECT_FALSE(input.GetPointerDown(3));
  for (int b = 0; b < 3; ++b) EXPECT_FALSE(input.GetPointer(b));
}

TEST(Input, TypedTextAndTouchesLastTheirFrame) {
  Input input;
  input.BeginFrame();
  input.TypeText("ab");
  // Text adds up within a frame; these two bytes are one UTF-8 character.
  input.TypeText("\xC3\xA8");
  input.SetTouches(
      {{1, {5, 5}, Input::Touch::Phase::Began}, {2, {9, 9}, Input::Touch::Phase::Ended}});
  EXPECT_EQ(input.TypedText(), "ab\xC3\xA8");
  ASSERT_EQ(input.Touches().size(), 2u);

  input.BeginFrame();
  EXPECT_EQ(input.TypedText(), "");
  // Touch 2 ended, so it goes with its frame. Touch 1 had no new event and stays, its phase turned
  // from Began to Stationary.
  ASSERT_EQ(input.Touches().size(), 1u);
  EXPECT_EQ(input.Touches()[0].id, 1);
  EXPECT_EQ(input.Touches()[0].phase, Input::Touch::Phase::Stationary);
}

}  // namespace
}  // namespace engine
