/*
 * Plays pointer input frame by frame and checks which objects are hit and which events their
 * handlers receive, in what order. Recorder components append a line per event to one journal
 * owned by the fixture, so the order across several objects can be compared as a list. A test
 * builds boxes, moves, presses and releases through the fixture's frame helpers, then takes the
 * journal, which also empties it for the next step. The last test calls the event system's
 * scripted tap and drag instead, with no frames of its own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_mask.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

// Writes "object:Event" for every pointer event it receives.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
 public:
  // The journal is borrowed, not owned, and must outlive any event this component can still
  // receive.
  explicit Recorder(std::vector<std::string>* journal) : journal_(journal) {}
  void OnPointerDown(PointerEventData&) override { Note("Down"); }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerClick(PointerEventData&) override { Note("Click"); }

 protected:
  void Note(const char* what) { journal_->push_back(gameObject().Name() + ":" + what); }
  std::vector<std::string>* journal_;
};

// Adds the drag events to the same journal and keeps the numbers that a journal line leaves out.
class DragRecorder : public Recorder,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  using Recorder::Recorder;
  void OnBeginDrag(PointerEventData& e) override {
    Note("BeginDrag");
    pressPositions.push_back(e.pressPosition);
  }
  void OnDrag(PointerEventData& e) override {
    Note("Drag");
    deltas.push_back(e.delta);
  }
  void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }

  std::vector<Vec2> deltas;
  std::vector<Vec2> pressPositions;
};

class PointerTest : public test::UiTest {
 protected:
  // Leaves the journal empty, so each expectation covers only what happened since the last call.
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
  std::vector<std::string> journal;
};

using Names = std::vector<std::string>;

TEST_F(PointerTest, HitTestingIsTopmostFirstAndSkipsWhatCannotTakeThePointer) {
  Box("Back", {0, 0}, {200, 200});
  GameObject& middle = Box("Middle", {0, 0}, {100, 100});
  GameObject& glass = Box("Glass", {0, 0}, {300, 300});  // drawn last, on top of both
  // The glass covers all the points tested below, so it would lead each list if it still took the
  // pointer.
  glass.GetComponent<Image>()->raycastTarget = false;
  GameObject& hidden = Box("Hidden", {0, 0}, {50, 50});
  hidden.SetActive(false);
  Box("Disabled", {0, 0}, {50, 50}).GetComponent<Image>()->SetEnabled(false);

  // Lists the hits from the topmost down. At x = 75 the point is outside Middle, which reaches 50,
  // but inside Back, which reaches 100; at x = 120 only the glass is left.
  auto names = [&](Vec2 at) {
    std::vector<GameObject*> hits;
    ui.Events().RaycastAll(At(at), hits);
    Names out;
    for (GameObject* hit : hits) out.push_back(hit->Name());
    return out;
  };
  EXPECT_EQ(names({0, 0}), (Names{"Middle", "Back"}));
  EXPECT_EQ(names({75, 0}), (Names{"Back"}));
  EXPECT_EQ(names({120, 0}), (Names{}));
  EXPECT_EQ(ui.Events().Raycast(At({0, 0})), &middle);

  // Reordering siblings changes what is on top.
  middle.SetAsFirstSibling();
  // Both are still hit. Middle is now drawn first, so Back covers it.
  EXPECT_EQ(names({0, 0}), (Names{"Back", "Middle"}));
}

TEST_F(PointerTest, HitTestingFollowsRotationAndMasks) {
  GameObject& bar = Box("Bar", {0, 0}, {200, 20});
  // Turned upright, the bar covers 10 units to each side and 100 up and down, so (0, 90) hits and
  // (90, 0) misses.
  bar.GetComponent<RectTransform>()->layout.rotation = 90;
  EXPECT_EQ(ui.Events().Raycast(At({0, 90})), &bar);
  EXPECT_EQ(ui.Events().Raycast(At({90, 0})), nullptr);

  GameObject& window = Rect("Window", {0, -300}, {100, 100});
  window.AddComponent<RectMask2D>();
  // The child spans y from -500 to -100 but its window only -350 to -250. The point at -200 is
  // therefore inside the child's own rect, and only the mask rejects it.
  GameObject& inside = Box("Long", {0, 0}, {100, 400}, &window);
  EXPECT_EQ(ui.Events().Raycast(At({0, -300})), &inside);
  EXPECT_EQ(ui.Events().Raycast(At({0, -200})), nullptr) << "outside the mask";
}

TEST_F(PointerTest, EventsGoToTheNearestHandlerUpTheTree) {
  GameObject& button = Box("Button", {0, 0}, {200, 100});
  button.AddComponent<Recorder>(&journal);
  Box("Label", {0, 0}, {100, 50}, &button);  // a raycast target without handlers

  Click(At({0, 0}));
  EXPECT_EQ(Take(), (Names{"Button:Down", "Button:Up", "Button:Click"}));

  // Released outside: up, no click.
  PointerDown(At({0, 0}));
  // The release goes to the object that was pressed, although the pointer is no longer over it.
  // The click also needs the pointer to be there still.
  PointerUp(At({0, 300}));
  EXPECT_EQ(Take(), (Names{"Button:Down", "Button:Up"}));

  // A press and release within one frame still clicks.
  Frame([&](Input& in) {
    in.MovePointer(At({10, 10}));
    in.PressPointer();
    in.ReleasePointer();
  });
  EXPECT_EQ(Take(), (Names{"Button:Down", "Button:Up", "Button:Click"}));
}

TEST_F(PointerTest, MovingPastTheThresholdDragsInsteadOfClicking) {
  struct Case {
    float move;
    Names expected;
  };
  GameObject& swipe = Box("Swipe", {0, 0}, {400, 400});
  auto& recorder = swipe.AddComponent<DragRecorder>(&journal);
  ui.Events().dragThreshold = 10;
  // The threshold itself counts as a drag: 9 still clicks, 10 does not. The release is at the
  // point already reached, so it adds no further Drag.
  for (const Case& c :
       {Case{9, {"Swipe:Down", "Swipe:Up", "Swipe:Click"}},
        Case{10, {"Swipe:Down", "Swipe:BeginDrag", "Swipe:Drag", "Swipe:Up", "Swipe:EndDrag"}}}) {
    PointerDown(At({0, 0}));
    PointerMove(At({c.move, 0}));
    PointerUp(At({c.move, 0}));
    EXPECT_EQ(Take(), c.expected) << "moved " << c.move;
  }
  // Only the second case began a drag, and it reports where the press happened, not where the
  // threshold was crossed.
  EXPECT_EQ(recorder.pressPositions, (std::vector<Vec2>{At({0, 0})}));
}

TEST_F(PointerTest, DragSequenceAndDeltas) {
  GameObject& swipe = Box("Swipe", {0, 0}, {400, 400});
  auto& recorder = swipe.AddComponent<DragRecorder>(&journal);
  // Relies on the default threshold lying above 4 and not above 20.
  PointerDown(At({0, 0}));
  PointerMove(At({4, 0}));   // under the threshold: nothing yet
  PointerMove(At({20, 0}));  // begins, with the move that began it
  Frame();                   // no move: no drag event
  PointerMove(At({20, 30}));
  PointerUp(At({25, 30}));
  EXPECT_EQ(Take(), (Names{"Swipe:Down", "Swipe:BeginDrag", "Swipe:Drag", "Swipe:Drag",
                           "Swipe:Drag", "Swipe:Up", "Swipe:EndDrag"}));
  // The first delta is 20 - 4 = 16: the movement made under the threshold is not added in. The
  // release also moved the pointer by 5, which is delivered as a Drag before the Up.
  EXPECT_EQ(recorder.deltas, (std::vector<Vec2>{{16, 0}, {0, 30}, {5, 0}}));
}

TEST_F(PointerTest, DraggingAParentReleasesThePressedChild) {
  GameObject& list = Box("List", {0, 0}, {400, 400});
  list.AddComponent<DragRecorder>(&journal);
  GameObject& item = Box("Item", {0, 0}, {100, 100}, &list);
  // The item handles presses but not drags, so the drag goes to the list above it. The item gets
  // its Up as the drag begins and no click later; the list sees no Down or Up, as the press was
  // never its own.
  item.AddComponent<Recorder>(&journal);

  PointerDown(At({0, 0}));
  PointerMove(At({0, 50}));
  PointerUp(At({0, 50}));
  EXPECT_EQ(Take(), (Names{"Item:Down", "Item:Up", "List:BeginDrag", "List:Drag", "List:EndDrag"}));
}

TEST_F(PointerTest, ADestroyedTargetMidPressGetsNothingMore) {
  GameObject& button = Box("Button", {0, 0}, {200, 100});
  button.AddComponent<Recorder>(&journal);
  PointerDown(At({0, 0}));
  // The frame after this gives the runtime a step before the release, which then finds the pressed
  // object gone. The button reference is not used again.
  Destroy(button);
  Frame();
  PointerUp(At({0, 0}));
  EXPECT_EQ(Take(), (Names{"Button:Down"}));
}

TEST_F(PointerTest, ScriptedTapAndDragIgnoreWhatLiesOnTop) {
  GameObject& button = Box("Button", {0, 0}, {200, 100});
  button.AddComponent<Recorder>(&journal);
  GameObject& swipe = Box("Swipe", {0, -300}, {200, 100});
  swipe.AddComponent<DragRecorder>(&journal);
  // Created last, so it is on top and would take a real pointer press at either place.
  Box("Cover", {0, 0}, {540, 960});

  EXPECT_TRUE(ui.Events().Tap(button));
  EXPECT_EQ(Take(), (Names{"Button:Down", "Button:Up", "Button:Click"}));
  // The 3 shows as three Drag entries between BeginDrag and Up.
  EXPECT_TRUE(ui.Events().Drag(swipe, {60, 0}, 3));
  EXPECT_EQ(Take(), (Names{"Swipe:Down", "Swipe:BeginDrag", "Swipe:Drag", "Swipe:Drag",
                           "Swipe:Drag", "Swipe:Up", "Swipe:EndDrag"}));
  GameObject& plain = Rect("Plain", {0, 0}, {10, 10});
  // Neither this rect nor its parent has a handler, so there is nothing to tap and the call
  // reports false.
  EXPECT_FALSE(ui.Events().Tap(plain));
}

}  // namespace
}  // namespace engine::ui
