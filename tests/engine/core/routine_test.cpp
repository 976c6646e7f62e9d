/*
 * Checks at which point of which frame a waiting routine goes on, and what ends it early. Notes
 * carry the frame count, so "next@2" means resumed in frame 2, and a marker's Update and OnGUI
 * entries show the place within that frame. Starting a routine runs it at once up to its first
 * real wait; from there on Step resumes it. Routines end when stopped, when their owner is
 * deactivated or destroyed, or by an uncaught exception, whereas invokes keep going on an inactive
 * object.
 */
#include "engine/core/routine.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/lookup.h"
#include "engine/log.h"
#include "tests/engine/core/core_fixture.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

// Notes each resumption with the frame it happened in.
class RoutineTest : public CoreTest {
 protected:
  void Note(const std::string& what) {
    journal.push_back(what + "@" + std::to_string(Time::Current().frameCount));
  }
  // Initialised after the CoreTest base, so the runtime that creates the object exists by then.
  Plain& owner = GameObject::Create("Owner").AddComponent<Plain>();
};

TEST_F(RoutineTest, EveryWaitResumesAtItsStep) {
  struct Marker : Behaviour {
    Journal* journal;
    explicit Marker(Journal* j) : journal(j) {}
    void Update() override { journal->push_back("Update"); }
    void OnGUI() override { journal->push_back("OnGUI"); }
  };
  owner.gameObject().AddComponent<Marker>(&journal);
  bool flag = false;
  // The coroutine reaches its captures through the lambda object, so the lambda has to be a named
  // local that outlives the frames below.
  auto routine = [&]() -> Routine {
    Note("begin");
    co_await NextFrame();
    Note("next");
    co_await WaitForEndOfFrame();
    Note("end");
    co_await WaitForEndOfFrame();  // asked at step 8: the next frame's step 8
    Note("end2");
    co_await WaitForSeconds{0.04f};
    Note("seconds");
    co_await WaitUntil([&] { return flag; });
    Note("until");
    co_await WaitUntil([] { return true; });  // true already: no wait
    co_await WaitForSecondsRealtime{0.02f};
    Note("realtime");
  };
  Frames(1);  // frame 1: the marker starts
  RoutineHandle handle = owner.StartRoutine(routine());
  // The note "begin" comes without a further frame, because StartRoutine runs the routine up to
  // its first wait.
  EXPECT_EQ(Take(), (Journal{"Update", "OnGUI", "begin@1"}));
  Frames(1);
  // A frame wait resumes between Update and OnGUI, an end-of-frame wait after OnGUI.
  EXPECT_EQ(Take(), (Journal{"Update", "next@2", "OnGUI", "end@2"}));
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"Update", "OnGUI", "end2@3"}));
  Frames(3);  // 0.04 s takes 3 frames of 1/60 s
  EXPECT_EQ(Take(),
            (Journal{"Update", "OnGUI", "Update", "OnGUI", "Update", "seconds@6", "OnGUI"}));
  // Frames 7 and 8 poll the condition while the flag is still false, so the routine stays put.
  Frames(2);
  EXPECT_TRUE(handle.IsRunning());
  flag = true;
  Take();
  Frames(3);
  // From frame 9 on, 0.02 s needs two frames (1/60 s is too short), hence frame 11.
  EXPECT_EQ(Take(), (Journal{"Update", "until@9", "OnGUI", "Update", "OnGUI", "Update",
                             "realtime@11", "OnGUI"}));
  EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ScaledSecondsWaitForGameTimeOnly) {
  auto routine = [&]() -> Routine {
    co_await WaitForSeconds{0.09f};
    Note("scaled");
  };
  auto realtime = [&]() -> Routine {
    co_await WaitForSecondsRealtime{0.09f};
    Note("real");
  };
  runtime.GetTime().timeScale = 0;
  owner.StartRoutine(routine());
  owner.StartRoutine(realtime());
  Frames(10);
  // Five frames make 0.083 s and six make 0.1 s, so 0.09 s ends in frame 6. At time scale 0 the
  // other routine gets no nearer to its end.
  EXPECT_EQ(Take(), (Journal{"real@6"}));
  runtime.GetTime().timeScale = 1;
  Frames(6);
  // It needs six frames of moving game time, and the first ten did not count: 10 + 6 = 16.
  EXPECT_EQ(Take(), (Journal{"scaled@16"}));
}

TEST_F(RoutineTest, StopOneStopAllAndEndWithOwner) {
  // The name is taken by value, so it lives in the coroutine's own frame; a reference to the
  // temporary string would dangle after the first wait.
  auto forever = [&](std::string name) -> Routine {
    for (;;) {
      co_await NextFrame();
      Note(name);
    }
  };
  RoutineHandle a = owner.StartRoutine(forever("a"));
  owner.StartRoutine(forever("b"));
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"a@1", "b@1"}));
  owner.StopRoutine(a);
  owner.StopRoutine(a);  // harmless
  EXPECT_FALSE(a.IsRunning());
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"b@2"}));
  owner.StopAllRoutines();
  Frames(1);
  EXPECT_TRUE(Take().empty());

  // Deactivation ends routines; a routine can't start on an inactive object.
  RoutineHandle c = owner.StartRoutine(forever("c"));
  owner.gameObject().SetActive(false);
  EXPECT_FALSE(c.IsRunning());
  LogCapture capture;
  EXPECT_FALSE(owner.StartRoutine(forever("d")));
  EXPECT_TRUE(capture.Contains("inactive"));
  owner.gameObject().SetActive(true);
  // Activating the owner again does not revive the routine that was ended by deactivation.
  Frames(1);
  EXPECT_TRUE(Take().empty());

  // Destroying the owner ends them too.
  RoutineHandle e = owner.StartRoutine(forever("e"));
  Destroy(&owner.gameObject());
  Frames(1);  // resumes once at step 5, the owner goes at step 9
  EXPECT_FALSE(e.IsRunning());
  Frames(1);
  // The 5 is the frame count: four frames had run before this routine started.
  EXPECT_EQ(Take(), (Journal{"e@5"}));
}

TEST_F(RoutineTest, ARoutineStartedInOnDestroyNeverResumes) {
  // Its wait is not even checked once the owner is gone: the condition may read the owner.
  struct Fader : Behaviour {
    bool faded = false;
    int* polls;
    void OnDestroy() override { StartRoutine(FadeOut()); }
    Routine FadeOut() {
      // The comma expression counts the poll and then returns the flag, which nothing sets during
      // the wait.
      co_await WaitUntil{[this] { return ++*polls, faded; }};
      faded = true;
    }
  };
  int polls = 0;
  GameObject::Create("Fader").AddComponent<Fader>().polls = &polls;
  auto& alone = GameObject::Create("Keeps").AddComponent<Fader>();
  alone.polls = &polls;
  Frames(1);
  Destroy(Find("Fader"));
  // Here the component alone is destroyed and its object stays, whereas the line above destroys a
  // whole object; both ways must end the routine.
  Destroy(&alone);
  Frames(1);
  EXPECT_EQ(polls, 2) << "each polled once, when it started";
  Frames(2);
  EXPECT_EQ(polls, 2);
}

TEST_F(RoutineTest, ARoutineCanStopItselfOrDeactivateItsOwner) {
  // Captured by reference and assigned from StartRoutine; the routine reads it after its first
  // wait, when the handle is in place.
  RoutineHandle self;
  auto routine = [&]() -> Routine {
    co_await NextFrame();
    owner.StopRoutine(self);
    Note("after stop");  // runs on to the next wait, then ends
    co_await NextFrame();
    Note("never");
  };
  self = owner.StartRoutine(routine());
  auto deactivating = [&]() -> Routine {
    co_await NextFrame();
    // The call returns normally and the routine runs on to its next wait, from which it never
    // comes back.
    owner.gameObject().SetActive(false);
    co_await NextFrame();
    Note("never2");
  };
  owner.StartRoutine(deactivating());
  Frames(3);
  EXPECT_EQ(Take(), (Journal{"after stop@1"}));
}

TEST_F(RoutineTest, NestedRoutinesRunInlineAndPassExceptionsUp) {
  auto child = [&](int n) -> Routine {
    Note("child" + std::to_string(n));
    co_await NextFrame();
    if (n == 2) throw std::runtime_error("child failed");
    Note("child done");
  };
  auto parent = [&]() -> Routine {
    // The child runs as part of the parent: its first note falls in the same frame, and the parent
    // goes on in the frame in which the child ends.
    co_await child(1);
    Note("parent");
    try {
      co_await child(2);
    } catch (const std::runtime_error& e) {
      Note(std::string("caught ") + e.what());
    }
    co_await child(2);  // uncaught: ends the routine, logged
    Note("never");
  };
  LogCapture capture;
  RoutineHandle handle = owner.StartRoutine(parent());
  // Frame 1 ends the first child and starts the second, frame 2 catches its failure and starts the
  // third, and frame 3 brings the exception that ends the parent.
  Frames(3);
  EXPECT_EQ(Take(), (Journal{"child1@0", "child done@1", "parent@1", "child2@1",
                             "caught child failed@2", "child2@2"}));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(capture.Contains("Exception: child failed"));
}

TEST_F(RoutineTest, InvokesRunLaterRepeatAndCancel) {
  int once = 0, repeated = 0;
  owner.Invoke([&] { ++once; }, 0.04f);
  owner.InvokeRepeating([&] { ++repeated; }, 0.0f, 0.03f);
  EXPECT_TRUE(owner.IsInvoking());
  Frames(2);
  EXPECT_EQ(once, 0);
  // The first run is in frame 1 and the next is due 0.03 s later; frame 2 is just 1/60 s on, so
  // the second run falls in frame 3 and the third in frame 5.
  EXPECT_EQ(repeated, 1);
  Frames(1);  // 3/60 s
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 2);
  owner.gameObject().SetActive(false);  // invokes go on for an inactive object
  Frames(2);
  EXPECT_EQ(repeated, 3);
  owner.CancelInvoke();
  EXPECT_FALSE(owner.IsInvoking());
  Frames(4);
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(once, 1);
}

}  // namespace
}  // namespace engine::test
