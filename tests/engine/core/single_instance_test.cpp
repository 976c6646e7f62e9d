// The long-lived behaviour of which one lives at a time: who registers, who destroys itself,
// what a scene load keeps, and that nothing of it outlives its object or its runtime.

#include "engine/core/single_instance.h"

#include <gtest/gtest.h>

#include "engine/core/lookup.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "tests/engine/core/core_fixture.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

// Notes its hooks, named by its object, into the journal of the running case.
class Keeper final : public SingleInstance<Keeper> {
 public:
  // Shared by the whole class because EnsureInstance creates keepers that a case can't set up
  // beforehand. While it is null, Note drops its entries.
  static inline Journal* journal = nullptr;

 protected:
  void AwakeInstance() override { Note("AwakeInstance"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void OnDestroyInstance() override {
    // The entry records whether LiveInstance was already null when the hook ran, so the expected
    // journals also pin the order: cleared first, hook second.
    Note(LiveInstance() == nullptr ? "OnDestroyInstance (cleared)" : "OnDestroyInstance");
  }

 private:
  void Note(const char* what) {
    if (journal != nullptr) journal->push_back(gameObject().Name() + ":" + what);
  }
};

// Shares the fixture's journal with Keeper. A case reads it through Take, which also empties it,
// so a later Take sees only newer entries.
class SingleInstanceTest : public CoreTest {
 protected:
  // Must be set before a case places its first Keeper, since AwakeInstance is noted while
  // AddComponent is still running.
  SingleInstanceTest() { Keeper::journal = &journal; }

  // Outside a CreationBatch the new Keeper has already registered, or marked its object for
  // destruction, when this returns. The default empty handle makes a root object. A copy's
  // reference is good only until the frame ends.
  static Keeper& Place(const std::string& name, Handle<GameObject> parent = {}) {
    return GameObject::Create(name, parent).AddComponent<Keeper>();
  }
  static bool Persistent(const Component& c) {
    return c.gameObject().Scene().GetHandle() == Scene::PERSISTENT_HANDLE;
  }

  // Captures from the start of each case, so a case can also assert that a message was not logged.
  LogCapture log;
};

TEST_F(SingleInstanceTest, TheFirstRegistersAndALaterCopyDestroysItsOwnObject) {
  Keeper& first = Place("First");
  EXPECT_EQ(Keeper::LiveInstance(), &first);
  EXPECT_TRUE(first.IsInstance());
  EXPECT_TRUE(Persistent(first));

  GameObject& copyObject = GameObject::Create("Copy");
  // Kept as a handle because the object is gone after the frames below, when a handle tests false
  // and a reference would dangle.
  Handle<Plain> neighbour = copyObject.AddComponent<Plain>().HandleAs<Plain>();
  Keeper& copy = copyObject.AddComponent<Keeper>();
  // The copy can still be asked here: its object is only marked, and goes at a frame's end.
  EXPECT_FALSE(copy.IsInstance());
  EXPECT_TRUE(copyObject.IsDestroying()) << "the copy's whole object goes";
  EXPECT_EQ(Keeper::LiveInstance(), &first);
  Frames(2);
  EXPECT_EQ(Find("Copy"), nullptr);
  EXPECT_FALSE(neighbour);
  EXPECT_EQ(Keeper::LiveInstance(), &first);
  // The copy ran none of the instance's hooks, nor OnEnable or Start.
  EXPECT_EQ(Take(), (Journal{"First:AwakeInstance", "First:OnEnable", "First:Start"}));
}

TEST_F(SingleInstanceTest, TheInstanceOutlivesSceneLoadsAndACopyInANewSceneGoes) {
  // The builder runs at each load and makes two copies: one on a child object, whose root must
  // stay, and one on a root of its own.
  runtime.Scenes().RegisterScene("Menu", [](Scene) {
    GameObject& panel = GameObject::Create("Panel");
    GameObject::Create("Nested", panel.GetHandle()).AddComponent<Keeper>();
    Place("MenuCopy");
  });
  Keeper& first = Place("First");
  // Lets First reach Start before the loads, so a second Start caused by a load would show up in
  // the journal.
  Frames(1);
  // The second pass replaces Menu with itself, so the instance meets fresh copies again after it
  // has already survived one load.
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(runtime.Scenes().LoadScene("Menu"));
    Frames(2);
    EXPECT_EQ(Keeper::LiveInstance(), &first) << "load " << load;
    EXPECT_EQ(Find("MenuCopy"), nullptr);
    EXPECT_EQ(Find("Panel/Nested"), nullptr) << "a copy below a root takes its own object only";
    EXPECT_NE(Find("Panel"), nullptr);
  }
  EXPECT_EQ(Take(), (Journal{"First:AwakeInstance", "First:OnEnable", "First:Start"}));
}

TEST_F(SingleInstanceTest, AnInstanceBelowARootStaysInItsSceneAndGoesWithIt) {
  runtime.Scenes().RegisterScene("Next", [](Scene) {});
  GameObject& root = GameObject::Create("Root");
  Keeper& child = Place("Child", root.GetHandle());
  EXPECT_EQ(Keeper::LiveInstance(), &child);
  EXPECT_FALSE(Persistent(child)) << "its root decides what the scene loads keep";
  EXPECT_FALSE(log.Contains("DontDestroyOnLoad")) << "no refused move is asked for";

  // The load takes effect during the next frame and after its Start step: the journal below holds
  // Child:Start although no frame ran before this call.
  ASSERT_TRUE(runtime.Scenes().LoadScene("Next"));
  Frames(1);
  EXPECT_EQ(Keeper::LiveInstance(), nullptr);
  Keeper& next = Place("Next");
  EXPECT_EQ(Keeper::LiveInstance(), &next) << "the place is free for a new one";
  // Next has no Start entry because no frame follows its placement.
  EXPECT_EQ(Take(),
            (Journal{"Child:AwakeInstance", "Child:OnEnable", "Child:Start",
                     "Child:OnDestroyInstance (cleared)", "Next:AwakeInstance", "Next:OnEnable"}));
}

TEST_F(SingleInstanceTest, TheInstanceClearsWhenItsObjectIsDestroyed) {
  Keeper& first = Place("First");
  // Destroy only marks the object. The frame that removes it still runs its Start first, which is
  // why First:Start comes before the destroy entry.
  Destroy(first.gameObject());
  EXPECT_EQ(Keeper::LiveInstance(), &first) << "until the end of the frame, like every handle";
  Frames(1);
  EXPECT_EQ(Keeper::LiveInstance(), nullptr);
  EXPECT_EQ(Take(), (Journal{"First:AwakeInstance", "First:OnEnable", "First:Start",
                             "First:OnDestroyInstance (cleared)"}));

  Keeper& second = Place("Second");
  EXPECT_EQ(Keeper::LiveInstance(), &second);
  // With Second registered the name passed in is unused: no object called Made appears.
  EXPECT_EQ(&Keeper::EnsureInstance("Made"), &second);
  EXPECT_EQ(Find("Made"), nullptr);
}

TEST_F(SingleInstanceTest, EnsureInstanceFindsTheLiveOneOrMakesAKeptObject) {
  EXPECT_EQ(Keeper::LiveInstance(), nullptr);
  Keeper& made = Keeper::EnsureInstance("Made");
  EXPECT_EQ(Keeper::LiveInstance(), &made);
  EXPECT_EQ(made.gameObject().Name(), "Made");
  EXPECT_TRUE(Persistent(made));
  EXPECT_EQ(&Keeper::EnsureInstance("Again"), &made);
  EXPECT_EQ(Find("Again"), nullptr);
  // Awake and OnEnable ran inside EnsureInstance; Start waits for a frame, and none has run. The
  // call for Again adds no entries.
  EXPECT_EQ(Take(), (Journal{"Made:AwakeInstance", "Made:OnEnable"}));
}

// Two halves: first a placed Keeper whose Awake is still pending is found, then one is made inside
// the batch and a later copy has to give way to it.
TEST_F(SingleInstanceTest, EnsureInstanceInsideACreationBatchRegistersBeforeAwake) {
  Keeper* found = nullptr;
  {
    CreationBatch batch;  // as a scene builder: Awake waits for the batch's end
    Keeper& placed = Place("Placed");
    found = &Keeper::EnsureInstance("Made");
    EXPECT_EQ(found, &placed) << "a live one not yet awoken is found and registered";
    // Registering runs no hook: AwakeInstance still waits for the batch to end.
    EXPECT_TRUE(Take().empty());
  }
  EXPECT_EQ(Keeper::LiveInstance(), found);
  EXPECT_TRUE(Persistent(*found));
  EXPECT_EQ(Find("Made"), nullptr);
  // Frees the place for the second half. The Take after the frame throws away the first half's
  // entries, so the last check sees only Made.
  Destroy(found->gameObject());
  Frames(1);
  Take();

  Keeper* made = nullptr;
  {
    CreationBatch batch;
    made = &Keeper::EnsureInstance("Made");
    Place("Late");  // placed after the access: the made one is already registered
  }
  EXPECT_EQ(Keeper::LiveInstance(), made);
  // One frame removes the object of Late and gives Made its Start. Late leaves no entry, although
  // both awoke at the end of the same batch.
  Frames(1);
  EXPECT_EQ(Find("Late"), nullptr);
  EXPECT_EQ(Take(), (Journal{"Made:AwakeInstance", "Made:OnEnable", "Made:Start"}));
}

TEST_F(SingleInstanceTest, NothingOutlivesTheRuntimeThatHeldTheInstance) {
  {
    // Becomes the current runtime while the fixture's own is still alive, so EnsureInstance places
    // its object in this one.
    Runtime inner(std::make_unique<ManualClock>(1.0 / 60.0));
    Keeper& made = Keeper::EnsureInstance("Inner");
    EXPECT_EQ(Keeper::LiveInstance(), &made);
    inner.Step();
  }
  // Nobody destroyed the object: the end of the inner runtime did, and the instance was cleared
  // before its hook ran.
  EXPECT_EQ(Take(), (Journal{"Inner:AwakeInstance", "Inner:OnEnable", "Inner:Start",
                             "Inner:OnDestroyInstance (cleared)"}));
  // The outer runtime is current again and starts with no instance of its own.
  EXPECT_EQ(Keeper::LiveInstance(), nullptr);
  Keeper& outer = Place("Outer");
  EXPECT_EQ(Keeper::LiveInstance(), &outer);
  EXPECT_EQ(Take(), (Journal{"Outer:AwakeInstance", "Outer:OnEnable"}));
}

}  // namespace
}  // namespace engine::test
