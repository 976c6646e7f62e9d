/*
 * Exercises buttons, toggles, input fields and scroll views as a user would, through frames of
 * pointer, key, text and wheel input, and also through their script calls. Listeners record what
 * each widget raises, so the tests can compare the order of events and see that silent changes
 * raise none. Each fixture builds its widget once per test, and most tests are one continuous
 * sequence in which a step depends on the state left by the one before.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

class WidgetsTest : public test::UiTest {};

TEST_F(WidgetsTest, ButtonClicksOnlyWhileInteractable) {
  GameObject& object = Box("Button", {0, 0}, {200, 80});
  Button& button = object.AddComponent<Button>();
  int clicks = 0;
  button.onClick.Add([&] { ++clicks; });

  // Press and release are separate frames here, so the pressed state can be seen between them.
  PointerDown(At({0, 0}));
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(object.GetComponent<Image>()->stateTint, button.pressedTint);
  PointerUp(At({0, 0}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(object.GetComponent<Image>()->stateTint, Color{});

  button.SetInteractable(false);
  Click(At({0, 0}));
  // The scripted press obeys the same switch as the pointer, so the count stays at 1 after both.
  button.Press();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(object.GetComponent<Image>()->stateTint, button.disabledTint);
}

TEST_F(WidgetsTest, AClickListenerThatThrowsIsLoggedAndTheOthersRun) {
  GameObject& object = Box("Start", {0, 0}, {200, 80});
  Button& button = object.AddComponent<Button>();
  int clicks = 0;
  // The exception must not leave the frame that delivers the click; it ends up in the log with the
  // name of the object.
  button.onClick.Add([] { throw std::runtime_error("no session"); });
  GameObject& other = Box("Other", {0, 200}, {200, 80});
  // The counting listener is on a second button, so the check is that a later UI event still gets
  // through.
  other.AddComponent<Button>().onClick.Add([&] { ++clicks; });
  LogCapture log;
  Click(At({0, 0}));
  Click(At({0, 200}));
  EXPECT_TRUE(log.Contains("Exception: no session (a UI event of 'Start')"));
  EXPECT_EQ(clicks, 1);
}

class ToggleTest : public test::UiTest {
 protected:
  Toggle& MakeToggle(const std::string& name, Vec2 at) {
    GameObject& object = Box(name, at, {80, 80});
    Toggle& toggle = object.AddComponent<Toggle>();
    // The name is captured by value because the listener outlives this call. A line reads "A+" for
    // on and "A-" for off.
    toggle.onValueChanged.Add([this, name](bool on) { events.push_back(name + (on ? "+" : "-")); });
    return toggle;
  }
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(ToggleTest, NotifiesOnlyRealChangesAndNotWithoutNotify) {
  Toggle& toggle = MakeToggle("A", {0, 0});
  GameObject& mark = Box("Mark", {0, 0}, {40, 40}, &toggle.gameObject());
  // The toggle shows its state by enabling and disabling this image.
  toggle.graphic = mark.GetComponent<Image>()->HandleAs<Graphic>();
  Frame();

  struct Step {
    const char* what;
    void (*apply)(Toggle&);
    bool isOn;
    Events raised;
  };
  // Each row starts from the state the row above left, so their order matters. The first relies on
  // a new toggle being off.
  const Step steps[] = {
      {"set off while off", [](Toggle& t) { t.SetIsOn(false); }, false, {}},
      {"set on", [](Toggle& t) { t.SetIsOn(true); }, true, {"A+"}},
      {"set on again", [](Toggle& t) { t.SetIsOn(true); }, true, {}},
      {"off without notify", [](Toggle& t) { t.SetIsOnWithoutNotify(false); }, false, {}},
      {"on without notify", [](Toggle& t) { t.SetIsOnWithoutNotify(true); }, true, {}},
      {"set off", [](Toggle& t) { t.SetIsOn(false); }, false, {"A-"}},
  };
  for (const Step& step : steps) {
    step.apply(toggle);
    EXPECT_EQ(toggle.isOn(), step.isOn) << step.what;
    EXPECT_EQ(Take(), step.raised) << step.what;
    // The mark follows the value even when no event is raised.
    EXPECT_EQ(mark.GetComponent<Image>()->enabled(), step.isOn) << step.what;
  }

  // The toggle is off, so the mark is disabled and this click hits the toggle's own box. The next
  // one lands on the mark, now shown on top, and reaches the toggle as its parent.
  Click(At({0, 0}));
  Click(At({0, 0}));
  EXPECT_EQ(Take(), (Events{"A+", "A-"}));
}

TEST_F(ToggleTest, AGroupKeepsOneOn) {
  GameObject& groupObject = GameObject::Create("Group");
  ToggleGroup& group = groupObject.AddComponent<ToggleGroup>();
  Toggle& a = MakeToggle("A", {-100, 0});
  Toggle& b = MakeToggle("B", {100, 0});
  a.SetIsOn(true);
  a.SetGroup(&group);
  b.SetGroup(&group);
  // Drops the "A+" raised while setting up.
  Take();

  b.SetIsOn(true);
  // The toggle that loses its place reports before the new one does.
  EXPECT_EQ(Take(), (Events{"A-", "B+"}));
  // A click on the one that is on leaves it on, unless the group allows switching off.
  Click(At({100, 0}));
  EXPECT_TRUE(b.isOn());
  EXPECT_EQ(Take(), (Events{}));
  group.allowSwitchOff = true;
  Click(At({100, 0}));
  EXPECT_FALSE(group.AnyTogglesOn());
  EXPECT_EQ(Take(), (Events{"B-"}));

  a.SetIsOnWithoutNotify(true);
  // The group's rule holds for silent changes too: A goes off, and neither toggle raises an event.
  b.SetIsOnWithoutNotify(true);
  EXPECT_FALSE(a.isOn());
  EXPECT_EQ(Take(), (Events{}));

  // Destroys the toggle component, and after a frame the group must no longer list it.
  Destroy(a);
  Frame();
  EXPECT_EQ(group.Toggles(), (std::vector<Toggle*>{&b}));
}

class InputFieldTest : public test::UiTest {
 protected:
  InputFieldTest() {
    GameObject& object = Box("Field", {0, 0}, {300, 60});
    field = &object.AddComponent<InputField>();
    GameObject& shown = Rect("Text", {0, 0}, {300, 60}, &object);
    text = &shown.AddComponent<Text>();
    // Lets presses pass through the text to the field's own box.
    text->raycastTarget = false;
    field->textComponent = text->HandleAs<Text>();
    // The three events share a type, so one loop serves them all and the address tells which
    // prefix to use. The prefix is a string literal, so capturing the pointer is enough.
    for (auto* event : {&field->onValueChanged, &field->onEndEdit, &field->onSubmit}) {
      const char* kind = event == &field->onValueChanged ? "changed:"
                         : event == &field->onEndEdit    ? "end:"
                                                         : "submit:";
      event->Add([this, kind](const std::string& value) { events.push_back(kind + value); });
    }
    // Gives a press away from the field something to land on: it starts at y = -250, while the
    // field ends at -30.
    Box("Elsewhere", {0, -300}, {100, 100});
  }
  // The runtime, and with it a still focused field, goes after `events`.
  ~InputFieldTest() override {
    // Members of this class are destroyed before those of the base, so a field ending its edit
    // during the runtime's teardown would write to a vector already gone. The field must still
    // exist here, so a test may deactivate it but not destroy it.
    for (auto* event : {&field->onValueChanged, &field->onEndEdit, &field->onSubmit})
      event->Clear();
  }
  // All the text arrives in one frame, and so raises one change event, not one per character.
  void Type(std::string_view typed) {
    Frame([&](Input& in) { in.TypeText(typed); });
  }
  // Takes two frames, so the key is up again and a second press of the same key counts as new.
  void Press(Key key) {
    Frame([&](Input& in) { in.PressKey(key); });
    Frame([&](Input& in) { in.ReleaseKey(key); });
  }
  std::vector<std::string> Take() { return std::exchange(events, {}); }

  InputField* field = nullptr;
  Text* text = nullptr;
  std::vector<std::string> events;
};

TEST_F(InputFieldTest, TypesOnlyWhileFocusedAndSubmitsOnEnter) {
  Type("ignored");
  EXPECT_EQ(field->text(), "");

  Click(At({0, 0}));
  EXPECT_TRUE(field->isFocused());
  Type("caf");
  Type("\xC3\xA9!");  // "é!"
  Press(Key::Backspace);
  EXPECT_EQ(field->text(), "caf\xC3\xA9");
  // Removes both bytes of the "é" at once, leaving valid text.
  Press(Key::Backspace);
  EXPECT_EQ(text->text, "caf");
  // One entry for each edit made with focus; the text typed before the click left none.
  EXPECT_EQ(Take(),
            (Events{"changed:caf", "changed:caf\xC3\xA9!", "changed:caf\xC3\xA9", "changed:caf"}));

  Press(Key::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ui.Events().Selected(), nullptr);
  // The edit ends before the submit is raised, and the submit carries the final text.
  EXPECT_EQ(Take(), (Events{"end:caf", "submit:caf"}));
  Type("x");
  EXPECT_EQ(field->text(), "caf");

  // A script fills and submits a field without focusing it.
  field->SetText("bot");
  // An unfocused field raises the same pair in the same order as the Enter key.
  field->Submit();
  EXPECT_EQ(Take(), (Events{"changed:bot", "end:bot", "submit:bot"}));
}

TEST_F(InputFieldTest, EndsWithoutSubmitOnEscapeOrAPressElsewhere) {
  Click(At({0, 0}));
  Type("a");
  // Escape ends the edit but keeps the text, which is why typing "b" next gives "ab".
  Press(Key::Escape);
  Click(At({0, 0}));
  Type("b");
  Click(At({0, -300}));
  Click(At({0, 0}));
  // Deactivating the object while it is focused also ends the edit, giving the second "end:ab"
  // with no change before it.
  field->gameObject().SetActive(false);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(Take(), (Events{"changed:a", "end:a", "changed:ab", "end:ab", "end:ab"}));
}

TEST_F(InputFieldTest, RefusesBadTextAndKeepsTheLimit) {
  LogCapture log;
  field->characterLimit = 4;
  Click(At({0, 0}));
  Type("ab\ncd\xC3\xA9");  // the newline is dropped, the fifth character cut
  EXPECT_EQ(field->text(), "abcd");
  // The field is full, so the text stays and no change is raised.
  Type("x");
  Press(Key::Backspace);
  // Calls the handler directly, past the input layer. 0xC3 opens a two-byte sequence, so alone it
  // is refused and logged, and the text stays "abc".
  field->OnTextInput("\xC3");  // a cut sequence, as a broken driver might send
  EXPECT_EQ(field->text(), "abc");
  EXPECT_TRUE(log.Contains("not valid UTF-8"));

  field->SetTextWithoutNotify("zz");
  EXPECT_EQ(text->text, "zz");
  EXPECT_EQ(Take(), (Events{"changed:abcd", "changed:abc"}));
}

TEST_F(InputFieldTest, TheCaretMovesEditsInPlaceAndBlinks) {
  Click(At({0, 0}));
  Type("ac");
  // The caret position counts bytes, not characters.
  EXPECT_EQ(field->caretPosition(), 2u);
  Press(Key::Left);
  Type("\xC3\xA9");  // "é" goes in before the "c"
  EXPECT_EQ(field->text(),
            "a\xC3\xA9"
            "c");
  EXPECT_EQ(field->caretPosition(), 3u) << "after the two bytes of the new code point";
  Press(Key::Home);
  Press(Key::Delete);
  EXPECT_EQ(field->text(),
            "\xC3\xA9"
            "c");
  Press(Key::End);
  // From the end at 3, this goes to 2; the backspace then removes the two bytes before it and
  // leaves the caret at 0.
  Press(Key::Left);
  Press(Key::Backspace);  // the "é" before the caret, whole
  EXPECT_EQ(field->text(), "c");
  EXPECT_EQ(field->caretPosition(), 0u);
  Press(Key::Backspace);  // nothing before it
  EXPECT_EQ(field->text(), "c");

  // Shown at the insertion point while focused, blinking, and hidden once the edit ends.
  EXPECT_EQ(text->caretIndex, 0);
  int shown = 0, hidden = 0;
  // Sixty frames of 1/60 s cover one second. The bounds ask only that each state gets more than a
  // third of it, so the exact blink phase does not matter.
  for (int i = 0; i < 60; ++i) {
    Frame();
    (text->caretIndex == 0 ? shown : hidden) += 1;
  }
  EXPECT_GT(shown, 20);
  EXPECT_GT(hidden, 20);
  Press(Key::Enter);
  // An index of -1 means that no caret is shown.
  EXPECT_EQ(text->caretIndex, -1);
}

class ScrollTest : public test::UiTest {
 protected:
  ScrollTest() {
    GameObject& view = Box("View", {0, 0}, {200, 200});
    view.AddComponent<RectMask2D>();
    scroll = &view.AddComponent<ScrollRect>();
    // Content 1000 high, its top at the view's top.
    GameObject& list = Rect("Content", {0, 0}, {0, 1000}, &view);
    RectTransform& rect = *list.GetComponent<RectTransform>();
    // Anchored along the view's top edge with its pivot at the top, the content takes the view's
    // width and hangs down from there. Its anchored y is then the distance scrolled: 0 at the top,
    // 1000 - 200 = 800 at the bottom.
    rect.SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1});
    scroll->content = rect.HandleAs<RectTransform>();
    content = &rect;
  }
  float Top() const { return content->layout.anchoredPosition.y; }

  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollTest, NormalizedPositionRunsFromBottomToTop) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  struct Case {
    float set, position, offset;
  };
  // The offset is (1 - position) × 800, so 0.25 gives 600. Values outside 0 to 1 are clamped: -3
  // acts as 0 and 7 as 1.
  for (Case c :
       {Case{0, 0, 800}, Case{0.25f, 0.25f, 600}, Case{1, 1, 0}, Case{-3, 0, 800}, Case{7, 1, 0}}) {
    scroll->SetVerticalNormalizedPosition(c.set);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.position, 1e-4) << c.set;
    EXPECT_NEAR(Top(), c.offset, 1e-3) << c.set;
  }
}

TEST_F(ScrollTest, DraggingScrollsWithinBounds) {
  std::vector<float> reported;
  scroll->onValueChanged.Add([&](Vec2 p) { reported.push_back(p.y); });
  PointerDown(At({0, 0}));
  // The pointer is now outside the view, which reaches only 100 up, yet the drag goes on. The
  // position becomes 1 - 200 / 800 = 0.75.
  PointerMove(At({30, 200}));  // up by 200: the content follows
  EXPECT_TRUE(scroll->IsDragging());
  EXPECT_NEAR(Top(), 200, 1e-3);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4);
  // The pointer goes down by 700 from an offset of 200, which would give -500 without the bound.
  PointerMove(At({0, -500}));  // far down: stops with the top at the view's top
  PointerUp(At({0, -500}));
  EXPECT_NEAR(Top(), 0, 1e-3);
  EXPECT_FALSE(scroll->IsDragging());
  // One report for each move that shifted the content; the release at the same place adds none.
  EXPECT_EQ(reported.size(), 2u);

  // Content that fits does not move.
  content->layout.sizeDelta.y = 150;
  // At 150 high the content is shorter than the 200 view, so neither a script call nor a drag has
  // any distance to cover.
  scroll->SetVerticalNormalizedPosition(0);
  PointerDown(At({0, 0}));
  PointerMove(At({0, 100}));
  PointerUp(At({0, 100}));
  EXPECT_NEAR(Top(), 0, 1e-3);
}

TEST_F(ScrollTest, AFlingGlidesOnSlowingDownAndStopsAtTheEdge) {
  PointerDown(At({0, 0}));
  for (int i = 1; i <= 6; ++i) PointerMove(At({0, 15.0f * i}));  // 15 units a frame upward
  PointerUp(At({0, 90}));
  // Read after the frame that delivered the release, so the steps measured below are pure glide.
  float released = Top();
  EXPECT_GT(scroll->Velocity().y, 0);
  Frame();
  float first = Top() - released;
  Frame();
  float second = Top() - released - first;
  EXPECT_GT(first, 0) << "it goes on after the release";
  EXPECT_LT(second, first) << "and slows down";
  // The limit of 600 frames, ten seconds, makes a glide that never ends fail the next check
  // instead of hanging the test.
  for (int i = 0; i < 600 && scroll->Velocity() != Vec2{}; ++i) Frame();
  EXPECT_EQ(scroll->Velocity(), Vec2{});
  EXPECT_LE(Top(), 800 + 1e-3f) << "never past the content's end";

  // Without inertia the content must stay where the release left it. Dragging 60 back down stays
  // clear of the top edge after the 90 dragged up before, so it is not the edge that stops it.
  scroll->inertia = false;
  PointerDown(At({0, 0}));
  for (int i = 1; i <= 4; ++i) PointerMove(At({0, -15.0f * i}));
  PointerUp(At({0, -60}));
  float stopped = Top();
  Frame();
  EXPECT_FLOAT_EQ(Top(), stopped);
}

TEST_F(ScrollTest, TheWheelScrollsWhatIsUnderThePointer) {
  // Moves the pointer and turns the wheel in the same frame, so the scroll must go to what is
  // under the new position.
  auto wheel = [&](Vec2 at, float notches) {
    Frame([&](Input& in) {
      in.MovePointer(at);
      in.AddScroll({0, notches});
    });
  };
  wheel(At({0, 0}), -2);  // towards the user: shows what lies below
  EXPECT_NEAR(Top(), 2 * scroll->scrollSensitivity, 1e-3);
  wheel(At({0, 0}), 1);
  EXPECT_NEAR(Top(), scroll->scrollSensitivity, 1e-3);
  wheel(At({0, 0}), 50);
  EXPECT_NEAR(Top(), 0, 1e-3) << "kept in bounds";
  // At the top only a negative notch could move the content, so this would show if the view took
  // it.
  wheel(At({0, 400}), -1);  // not over the view
  EXPECT_NEAR(Top(), 0, 1e-3);
}

}  // namespace
}  // namespace engine::ui
