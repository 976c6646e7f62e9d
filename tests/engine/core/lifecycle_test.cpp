/*
 * Pins down when callbacks run: their order within a frame, how activation and enabling gate them,
 * when destruction takes effect, and how elapsed time turns into fixed steps. Most tests attach
 * probes, change some state, step whole frames and compare the journal exactly, so a callback that
 * is extra, lost or out of order fails the test. Taking the journal also empties it, which is why
 * a bare Take() often comes before the part under test. Some tests define small local behaviours
 * that act from inside a callback, where changes to the object tree are hardest to get right.
 */
#include <gtest/gtest.h>

#include "engine/core/lookup.h"
#include "engine/log.h"
#include "tests/engine/core/core_fixture.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

TEST_F(CoreTest, LifecycleRunsInFrameOrderAcrossFrames) {
  GameObject& a = GameObject::Create("A");
  a.AddComponent<Probe>(&journal);
  EXPECT_EQ(Take(), (Journal{"A:Awake", "A:OnEnable"}));

  Frames(1);  // 1/60 s: no whole fixed step yet
  EXPECT_EQ(Take(), (Journal{"A:Start", "A:Update", "A:LateUpdate", "A:OnGUI"}));
  Frames(1);  // 2/60 s: one fixed step of 0.02 s
  EXPECT_EQ(Take(), (Journal{"A:FixedUpdate", "A:Update", "A:LateUpdate", "A:OnGUI"}));

  // Frame 2 left 0.0133 s over; another 1/60 s makes 0.03 s, so the next frame again has one fixed
  // step.
  Destroy(&a);
  Frames(1);  // destroyed at step 9: it still has this frame
  EXPECT_EQ(Take(), (Journal{"A:FixedUpdate", "A:Update", "A:LateUpdate", "A:OnGUI", "A:OnDisable",
                             "A:OnDestroy"}));
  Frames(1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(CoreTest, ActivationAndEnabledRules) {
  GameObject& parent = GameObject::Create("P");
  parent.SetActive(false);
  GameObject& child = GameObject::Create("C", parent.GetHandle());
  auto& probe = child.AddComponent<Probe>(&journal);
  // Both probes sit on the same object, so the second needs its own label to be told apart in the
  // journal.
  auto& disabled = child.AddComponent<Probe>(&journal, "D");
  disabled.SetEnabled(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(Take().empty()) << "nothing wakes under an inactive parent";

  // Components are handled one after the other: C is awoken and enabled before D is awoken.
  parent.SetActive(true);
  // A disabled behaviour is awoken but not enabled.
  EXPECT_EQ(Take(), (Journal{"C:Awake", "C:OnEnable", "D:Awake"}));
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"C:Start", "C:Update", "C:LateUpdate", "C:OnGUI"}));

  disabled.SetEnabled(true);
  probe.SetEnabled(false);
  EXPECT_EQ(Take(), (Journal{"D:OnEnable", "C:OnDisable"}));
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"D:Start", "D:Update", "D:LateUpdate", "D:OnGUI"}));

  // The probe C is disabled already, so D alone has anything to switch off.
  parent.SetActive(false);
  EXPECT_EQ(Take(), (Journal{"D:OnDisable"}));
  probe.SetEnabled(true);  // its object is inactive: no OnEnable yet
  EXPECT_TRUE(Take().empty());
  // The child's own active flag was never cleared; it was off because of its parent, so leaving
  // the parent is enough to wake it.
  child.SetParent({});  // a root now, active again
  // The order is that in which the components were added, although D was enabled before C.
  EXPECT_EQ(Take(), (Journal{"C:OnEnable", "D:OnEnable"}));
  EXPECT_EQ(child.Scene(), parent.Scene());
}

TEST_F(CoreTest, ObjectsCreatedDuringAFrameStartOnTheNext) {
  struct Spawner : Behaviour {
    Journal* journal;
    explicit Spawner(Journal* j) : journal(j) {}
    void Update() override {
      // The frame check makes the spawn happen once, from within the Update pass of frame 1.
      if (Time::Current().frameCount == 1) GameObject::Create("N").AddComponent<Probe>(journal);
    }
  };
  // S carries no probe, so the journal holds notes of the spawned object and nothing else.
  GameObject::Create("S").AddComponent<Spawner>(&journal);
  Frames(1);
  // Not started yet: no LateUpdate or OnGUI either.
  EXPECT_EQ(Take(), (Journal{"N:Awake", "N:OnEnable"}));
  Frames(1);  // frame 2 has a fixed step, but Start comes first for N, at step 4
  EXPECT_EQ(Take(), (Journal{"N:Start", "N:Update", "N:LateUpdate", "N:OnGUI"}));
}

TEST_F(CoreTest, DestroyIsDeferredAndHandlesGoNull) {
  GameObject& root = GameObject::Create("Root");
  GameObject& child = GameObject::Create("Child", root.GetHandle());
  auto& probe = child.AddComponent<Probe>(&journal);
  auto& plain = root.AddComponent<Plain>();
  Handle<GameObject> rootHandle = root.GetHandle(), childHandle = child.GetHandle();
  Handle<Probe> probeHandle = probe.HandleAs<Probe>();
  Handle<Plain> plainHandle = plain.HandleAs<Plain>();

  Destroy(&plain);
  Destroy(&plain);  // twice is harmless
  EXPECT_TRUE(plainHandle) << "alive until the end of the frame";
  Frames(1);
  EXPECT_FALSE(plainHandle);
  EXPECT_EQ(root.GetComponent<Plain>(), nullptr);
  EXPECT_TRUE(rootHandle);

  Take();
  Destroy(&root);
  // Destroying the root marks its descendants at once, while their removal waits for the end of
  // the frame.
  EXPECT_TRUE(child.IsDestroying());
  Frames(1);
  EXPECT_FALSE(rootHandle);
  EXPECT_FALSE(childHandle);
  EXPECT_FALSE(probeHandle);
  EXPECT_EQ(probeHandle.Get(), nullptr);
  Journal j = Take();
  ASSERT_GE(j.size(), 2u);
  // The child still gets its normal callbacks in its last frame, so just the two final entries are
  // compared.
  EXPECT_EQ((Journal{j.end() - 2, j.end()}), (Journal{"Child:OnDisable", "Child:OnDestroy"}));
  EXPECT_TRUE(AllObjects().empty());

  // The freed slot is reused; the old handle still reads null.
  GameObject& reborn = GameObject::Create("Reborn");
  EXPECT_FALSE(rootHandle);
  EXPECT_FALSE(childHandle == reborn.GetHandle());
}

TEST_F(CoreTest, DestroyFromOnDestroyRunsInTheSamePass) {
  struct Chain : Behaviour {
    Handle<GameObject> next;
    void OnDestroy() override { Destroy(next.Get()); }
  };
  GameObject& a = GameObject::Create("A");
  GameObject& b = GameObject::Create("B");
  b.AddComponent<Probe>(&journal);
  // B is not marked when the pass begins; A's OnDestroy adds it while the pass is running.
  a.AddComponent<Chain>().next = b.GetHandle();
  Handle<GameObject> bHandle = b.GetHandle();
  Take();
  Destroy(&a);
  // One frame has to be enough for both objects; otherwise B would live on for another frame.
  Frames(1);
  EXPECT_FALSE(bHandle);
  EXPECT_EQ(Take().back(), "B:OnDestroy");
}

TEST_F(CoreTest, ADestroyedObjectCannotLeaveItsTree) {
  struct Leaver : Behaviour {
    // If this were allowed, the object would leave the tree while the tree is being torn down and
    // could survive as a root.
    void OnDestroy() override { gameObject().SetParent(nullptr); }
  };
  GameObject& root = GameObject::Create("Root");
  GameObject& leaving = GameObject::Create("Leaving", root.GetHandle());
  leaving.AddComponent<Leaver>();
  GameObject::Create("Sibling", root.GetHandle()).AddComponent<Probe>(&journal);
  Handle<GameObject> leavingHandle = leaving.GetHandle();
  Frames(1);
  Take();
  LogCapture capture;
  Destroy(&root);
  Frames(1);
  Journal j = Take();
  ASSERT_GE(j.size(), 2u);
  // The refused move must not cut the teardown short: the sibling still gets both of its closing
  // callbacks.
  EXPECT_EQ((Journal{j.end() - 2, j.end()}), (Journal{"Sibling:OnDisable", "Sibling:OnDestroy"}));
  EXPECT_FALSE(leavingHandle) << "it went with its tree";
  EXPECT_TRUE(AllObjects().empty());
  EXPECT_TRUE(capture.Contains("SetParent refused"));
}

TEST_F(CoreTest, HandlesConvertAndCast) {
  GameObject& o = GameObject::Create("O");
  auto& probe = o.AddComponent<Probe>(&journal);
  Handle<Probe> exact = probe.HandleAs<Probe>();
  // Going to a base type is implicit, while the way back needs HandleCast, which gives a null
  // handle when the object is of another type.
  Handle<Behaviour> base = exact;
  Handle<Component> component = base;
  EXPECT_EQ(component.Get(), static_cast<Component*>(&probe));
  // Handles of different static types compare equal when they refer to the same component.
  EXPECT_TRUE(component == exact);
  EXPECT_EQ(HandleCast<Probe>(component).Get(), &probe);
  EXPECT_FALSE(HandleCast<Plain>(component));
  EXPECT_FALSE(Handle<Probe>());
  EXPECT_EQ(&exact->gameObject(), &o);
}

TEST_F(CoreTest, CreationBatchDefersAwakeUntilTheBatchIsBuilt) {
  struct Reader : Behaviour {
    int field = 0;
    // Stays -1 until Awake has run, which tells "not awoken yet" from "awoken with the default
    // field of 0".
    int seenField = -1;
    bool sawLater = false;
    void Awake() override {
      seenField = field;
      sawLater = Find("Later") != nullptr;
    }
  };
  // Declared outside the block because Awake runs when the batch goes out of scope, and the
  // results are read after that.
  Reader* reader;
  {
    CreationBatch batch;
    reader = &GameObject::Create("R").AddComponent<Reader>();
    reader->field = 7;
    GameObject::Create("Later");
    EXPECT_EQ(reader->seenField, -1);
  }
  EXPECT_EQ(reader->seenField, 7);
  // The object was created after the reader, yet Awake finds it, since no Awake runs before the
  // whole batch exists.
  EXPECT_TRUE(reader->sawLater);
}

TEST_F(CoreTest, FocusAndPauseReachActiveEnabledBehaviours) {
  GameObject::Create("On").AddComponent<Probe>(&journal);
  GameObject::Create("Off").AddComponent<Probe>(&journal).SetEnabled(false);
  GameObject& hidden = GameObject::Create("Hidden");
  hidden.AddComponent<Probe>(&journal);
  hidden.SetActive(false);
  // Drops the notes from waking and from hiding, so the journal starts with the first
  // notification.
  Take();
  runtime.NotifyFocus(false);
  runtime.NotifyFocus(false);  // no change: nothing
  runtime.NotifyPause(true);
  runtime.NotifyPause(false);
  runtime.NotifyFocus(true);
  // Coming back mirrors going away: focus is lost before the pause and regained after it.
  EXPECT_EQ(Take(), (Journal{"On:Focus(0)", "On:Pause(1)", "On:Pause(0)", "On:Focus(1)"}));
}

TEST_F(CoreTest, OnlyAWindowOutOfSightLeavesTheApp) {
  GameObject::Create("On").AddComponent<Probe>(&journal);
  Take();
  runtime.NotifyWindow(WindowEvent::KeyboardFocusLost);
  runtime.NotifyWindow(WindowEvent::KeyboardFocusGained);
  // Losing the keyboard while the window can still be seen brings neither a focus nor a pause
  // callback.
  EXPECT_EQ(Take(), Journal{});
  // The earlier keyboard loss must not swallow or double the Focus(0) that minimizing brings.
  runtime.NotifyWindow(WindowEvent::KeyboardFocusLost);
  runtime.NotifyWindow(WindowEvent::Minimized);
  runtime.NotifyWindow(WindowEvent::Hidden);  // already away: nothing more
  runtime.NotifyWindow(WindowEvent::Restored);
  EXPECT_EQ(Take(), (Journal{"On:Focus(0)", "On:Pause(1)", "On:Pause(0)", "On:Focus(1)"}));
  runtime.NotifyWindow(WindowEvent::Hidden);
  runtime.NotifyWindow(WindowEvent::Shown);
  EXPECT_EQ(Take(), (Journal{"On:Focus(0)", "On:Pause(1)", "On:Pause(0)", "On:Focus(1)"}));
}

// One row for the fixed step test: the first four fields are input, the last three the expected
// changes after the starting frame.
struct TimeCase {
  double step;
  int frames;
  float timeScale;
  double stall;  // added to the last frame
  int fixedSteps;
  double unscaledTime;
  double gameTime;
};

class FixedStepTest : public CoreTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(FixedStepTest, AccumulatorAndStallCap) {
  struct Counter : Behaviour {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  const TimeCase& c = GetParam();
  // Set before the first frame, so that the time carried over into the counted frames also comes
  // from this step.
  clock_->SetStep(c.step);
  auto& counter = GameObject::Create("T").AddComponent<Counter>();
  Frames(1);  // Start happens here; fixed steps count from the second frame
  counter.fixed = 0;
  Time& time = runtime.GetTime();
  // Changed after the starting frame, which therefore ran at normal speed and is left out by the
  // "before" values.
  time.timeScale = c.timeScale;
  double unscaledBefore = time.unscaledTime, gameBefore = time.time;
  for (int i = 0; i < c.frames; ++i) {
    // In the stall row the one frame spans 5.02 s, but both times move by 0.1 s, and 0.1 / 0.02
    // gives 5 fixed steps.
    if (i == c.frames - 1) clock_->Advance(c.stall);
    Frames(1);
  }
  EXPECT_EQ(counter.fixed, c.fixedSteps);
  EXPECT_NEAR(time.unscaledTime - unscaledBefore, c.unscaledTime, 1e-5);
  EXPECT_NEAR(time.time - gameBefore, c.gameTime, 1e-5);
  // The extra one is the starting frame.
  EXPECT_EQ(time.frameCount, c.frames + 1);
}

// At half speed, 10 frames of 0.02 s make 0.2 s unscaled but 0.1 s of game time, hence 5 fixed
// steps.
INSTANTIATE_TEST_SUITE_P(
    Time, FixedStepTest,
    testing::Values(TimeCase{0.02, 50, 1, 0, 50, 1.0, 1.0},      // one step a frame
                    TimeCase{1.0 / 60, 60, 1, 0, 50, 1.0, 1.0},  // 60 fps: 50 steps a second
                    TimeCase{0.02, 10, 0.5f, 0, 5, 0.2, 0.1},    // half speed
                    TimeCase{0.02, 10, 0, 0, 0, 0.2, 0.0},       // paused game time
                    TimeCase{0.02, 1, 1, 5.0, 5, 0.1, 0.1}));    // a 5 s stall moves 0.1 s

}  // namespace
}  // namespace engine::test
