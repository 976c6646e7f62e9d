/*
 * Checks how scenes are registered, loaded and unloaded, and how objects are looked up and ordered
 * within them. A load call merely queues the request; the work is done at the end of a frame,
 * after end-of-frame routines. A single load then tears down the old scene, builds and wakes the
 * new one, and sends the notifications. The fixture writes those notifications into the same
 * journal as the probes, so one list shows the order of both. Other tests disturb the process from
 * within, by registering scenes or creating objects while a load is under way.
 */
#include <gtest/gtest.h>

#include "engine/core/lookup.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "tests/engine/core/core_fixture.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

class SceneTest : public CoreTest {
 protected:
  // The order of registration sets the build index: Main is 0 and Extra is 1, which the tests rely
  // on when they check or load by number.
  SceneTest() {
    scenes.RegisterScene("Main", [this](Scene) {
      GameObject& root = GameObject::Create("MainRoot");
      GameObject::Create("Panel", root.GetHandle()).AddComponent<Probe>(&journal, "Panel");
    });
    scenes.RegisterScene("Extra", [this](Scene) {
      GameObject::Create("ExtraRoot").AddComponent<Probe>(&journal, "Extra");
    });
    subscriptions.push_back(scenes.sceneLoaded.Subscribe([this](Scene s, LoadSceneMode m) {
      journal.push_back("loaded " + s.Name() +
                        (m == LoadSceneMode::Single ? " single" : " additive"));
    }));
    subscriptions.push_back(scenes.activeSceneChanged.Subscribe([this](Scene from, Scene to) {
      journal.push_back("active " + from.Name() + "->" + to.Name());
    }));
  }

  // Bound after the base class has built the runtime and before the constructor body above uses
  // it.
  SceneManager& scenes = runtime.Scenes();
  std::vector<Subscription> subscriptions;
};

TEST_F(SceneTest, SingleLoadReplacesTheSceneAndKeepsPersistentObjects) {
  GameObject& kept = GameObject::Create("Kept");
  kept.AddComponent<Probe>(&journal);
  // Without this, the single load below would destroy the object along with the old scene.
  DontDestroyOnLoad(&kept);
  GameObject::Create("Old").AddComponent<Probe>(&journal);
  Frames(1);
  Take();

  ASSERT_TRUE(scenes.LoadScene("Main"));
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Untitled") << "the load waits for step 10";
  Frames(1);
  Journal j = Take();
  // The old scene goes, the new one is built and woken, then the notifications.
  Journal tail{j.end() - 6, j.end()};
  EXPECT_EQ(tail, (Journal{"Old:OnDisable", "Old:OnDestroy", "Panel:Awake", "Panel:OnEnable",
                           "active Untitled->Main", "loaded Main single"}));
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Main");
  EXPECT_EQ(scenes.GetActiveScene().BuildIndex(), 0);
  EXPECT_EQ(Find("Old"), nullptr);
  ASSERT_NE(Find("Kept"), nullptr);
  EXPECT_EQ(kept.Scene().GetHandle(), Scene::PERSISTENT_HANDLE);
  EXPECT_TRUE(kept.Scene().IsValid());
  // The builder never names a scene for its objects; they belong to the one being loaded.
  EXPECT_EQ(Find("MainRoot/Panel")->Scene().Name(), "Main");

  Frames(1);  // the new scene starts on the next frame
  Journal next = Take();
  // Searched for rather than compared as a whole, because the kept probe writes its own notes in
  // the same frame.
  EXPECT_NE(std::find(next.begin(), next.end(), "Panel:Start"), next.end());
}

TEST_F(SceneTest, AdditiveLoadAddsASceneAndUnloadRemovesIt) {
  scenes.LoadScene("Main");
  Frames(1);
  Take();
  scenes.LoadScene("Extra", LoadSceneMode::Additive);
  Frames(1);
  Journal j = Take();
  // There is no "active" entry: an additive load leaves the active scene as it is.
  EXPECT_EQ(Journal(j.end() - 3, j.end()),
            (Journal{"Extra:Awake", "Extra:OnEnable", "loaded Extra additive"}));
  EXPECT_EQ(scenes.SceneCount(), 2);
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Main");
  Scene extra = scenes.GetSceneByName("Extra");
  ASSERT_TRUE(extra.IsValid());
  EXPECT_EQ(extra.GetRootGameObjects().size(), 1u);
  EXPECT_EQ(Find("ExtraRoot")->Scene(), extra);

  EXPECT_TRUE(scenes.UnloadScene(extra));
  Frames(1);
  // The value held by the test notices the unload by itself, without being fetched again.
  EXPECT_FALSE(extra.IsValid());
  EXPECT_EQ(extra.Name(), "Extra") << "a scene value keeps its name";
  EXPECT_EQ(Find("ExtraRoot"), nullptr);
  EXPECT_NE(Find("MainRoot"), nullptr);
}

TEST_F(SceneTest, EveryLoadPassesTheEntryPoint) {
  struct Hook : SceneLoadEntry {
    Journal* journal;
    bool Load(const std::string& name, int index, LoadSceneParameters p, bool next) override {
      journal->push_back("hook '" + name + "' " + std::to_string(index) +
                         (p.loadSceneMode == LoadSceneMode::Single ? " Single " : " Additive ") +
                         (next ? "True" : "False"));
      // Hands the request on to the normal loading code; returning without this call would leave
      // the scene unloaded.
      return LoadBase(name, index, p, next);
    }
  };
  auto hook = std::make_shared<Hook>();
  hook->journal = &journal;
  scenes.SetLoadEntry(hook);
  LogCapture capture;

  EXPECT_TRUE(scenes.LoadScene("Extra", LoadSceneMode::Additive));
  EXPECT_TRUE(scenes.LoadSceneAsync("Main"));
  EXPECT_TRUE(scenes.LoadScene(1));
  EXPECT_FALSE(scenes.LoadScene("Nowhere"));
  EXPECT_FALSE(scenes.LoadScene(9));
  EXPECT_TRUE(capture.Contains("Scene 'Nowhere'"));
  // A load by name passes index -1, a load by number passes an empty name, and the last flag is
  // False for the asynchronous call. The two failing loads reach the hook as well.
  EXPECT_EQ(Take(), (Journal{"hook 'Extra' -1 Additive True", "hook 'Main' -1 Single False",
                             "hook '' 1 Single True", "hook 'Nowhere' -1 Single True",
                             "hook '' 9 Single True"}));
  Frames(1);  // the three loads in order: Extra added, then Main, then Extra alone
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Extra");
  // Main replaces the added Extra, and the final single load then replaces Main, so one scene is
  // left.
  EXPECT_EQ(scenes.SceneCount(), 1);
  EXPECT_EQ(Take().back(), "loaded Extra single");

  scenes.SetLoadEntry(nullptr);
  scenes.LoadScene("Main");
  // The hook writes its note when a load is requested, so an empty journal shows that it is no
  // longer called, even though no frame has run.
  EXPECT_TRUE(Take().empty()) << "the ordinary entry point again";
}

TEST_F(SceneTest, ALoadRequestedMidFrameHappensAfterEndOfFrameRoutines) {
  struct Requester : Behaviour {
    Journal* journal;
    void Update() override {
      // The object outlives the load, so without this check it would ask for the scene again on
      // each later frame.
      if (Time::Current().frameCount != 2) return;
      SceneManager::Current().LoadScene("Main");
      StartRoutine(Capture());
    }
    Routine Capture() {
      co_await WaitForEndOfFrame();
      // Looked up when the routine resumes, not when it starts, so the note shows what exists at
      // the end of the frame.
      journal->push_back("capture sees " + SceneManager::Current().GetActiveScene().Name() +
                         (Find("Old") ? " with Old" : " without Old"));
    }
  };
  GameObject& keeper = GameObject::Create("Keeper");
  keeper.AddComponent<Requester>().journal = &journal;
  DontDestroyOnLoad(&keeper);
  GameObject::Create("Old");
  Frames(2);
  Journal j = Take();
  ASSERT_GE(j.size(), 3u);
  // Neither object has a probe, which makes the capture's note the first entry; it still sees the
  // old scene although the load was requested earlier in that frame.
  EXPECT_EQ(j[0], "capture sees Untitled with Old");
  EXPECT_EQ(j.back(), "loaded Main single");
}

TEST_F(SceneTest, BuildersAndUnloadHandlersMayRegisterScenes) {
  // A boot scene registers the rest; the registry grows while its builder and the unload of the
  // previous scene run.
  scenes.RegisterScene("Boot", [this](Scene) {
    // Adding this many entries may move the registry's storage, so a reference into it that a load
    // kept across the builder call could dangle.
    for (int i = 0; i < 32; ++i) scenes.RegisterScene("Level" + std::to_string(i), {});
    journal.push_back("boot built");
  });
  subscriptions.push_back(scenes.sceneUnloaded.Subscribe([this](Scene s) {
    // The names are built from the scene being unloaded, which keeps them distinct from one unload
    // to the next.
    for (int i = 0; i < 32; ++i) scenes.RegisterScene(s.Name() + std::to_string(i), {});
  }));
  scenes.LoadScene("Boot");
  Frames(1);
  EXPECT_EQ(Take().back(), "loaded Boot single");
  scenes.LoadScene("Main");
  Frames(1);
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Main");
  EXPECT_NE(Find("MainRoot/Panel"), nullptr);
}

TEST_F(SceneTest, WhatTheOldSceneMakesWhileItGoesGoesWithIt) {
  struct Counter : Behaviour {
    int* updates;
    void Update() override { ++*updates; }
  };
  struct Spawner : Behaviour {
    int* updates;
    void OnDestroy() override {
      // Runs while the old scene is being torn down, so the new object appears after the teardown
      // has begun and has to be caught by it too.
      GameObject::Create("Spawned").AddComponent<Counter>().updates = updates;
    }
  };
  int updates = 0;
  GameObject::Create("Spawner").AddComponent<Spawner>().updates = &updates;
  Frames(1);
  scenes.LoadScene("Main");
  Frames(1);
  for (GameObject* o : AllObjects()) {
    EXPECT_TRUE(o->Scene().IsValid()) << o->Name() << " outlived its scene";
  }
  EXPECT_EQ(Find("Spawned"), nullptr);
  // Counts from before the load do not matter; a survivor would show up as an update in the next
  // frame.
  updates = 0;
  Frames(1);
  EXPECT_EQ(updates, 0);

  struct Phoenix : Behaviour {
    // Each destroyed object leaves a new one of the same kind, so a teardown that simply repeats
    // until nothing is left would never finish.
    void OnDestroy() override { GameObject::Create("Phoenix").AddComponent<Phoenix>(); }
  };
  GameObject::Create("Phoenix").AddComponent<Phoenix>();
  LogCapture capture;
  scenes.LoadScene("Extra");
  // The load has to give up on emptying the old scene at some point and still complete the change
  // to Extra.
  Frames(1);  // the load ends, with a log line
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Extra");
  EXPECT_TRUE(capture.Contains("keeps making"));
}

TEST_F(SceneTest, LookupRules) {
  GameObject& a = GameObject::Create("A");
  a.SetTag("Target");
  GameObject& inactive = GameObject::Create("Hidden");
  inactive.SetTag("Target");
  inactive.hideFlags = HideFlags::HideAndDontSave;
  auto& hiddenPlain = inactive.AddComponent<Plain>();
  inactive.SetActive(false);
  GameObject& b = GameObject::Create("B", a.GetHandle());
  GameObject& deep = GameObject::Create("C", GameObject::Create("Mid", b.GetHandle()).GetHandle());
  auto& deepPlain = deep.AddComponent<Plain>();
  GameObject& second = GameObject::Create("A");  // a second "A" with its own "B/C"
  GameObject& secondC =
      GameObject::Create("C", GameObject::Create("B", second.GetHandle()).GetHandle());

  EXPECT_EQ(FindObjectOfType<Plain>(), &deepPlain);
  // Passing true lets inactive objects take part, and the hidden one was created before the others
  // that carry this component.
  EXPECT_EQ(FindObjectOfType<Plain>(true), &hiddenPlain);
  EXPECT_EQ(FindObjectsOfType<Plain>().size(), 1u);
  EXPECT_EQ(FindObjectOfType<Probe>(true), nullptr);
  EXPECT_EQ(FindWithTag("Target"), &a);
  EXPECT_EQ(FindWithTag(""), nullptr);
  a.SetActive(false);
  // The hidden object has the same tag, but it is inactive too, so there is no second candidate.
  EXPECT_EQ(FindWithTag("Target"), nullptr) << "inactive objects are not found by tag";
  EXPECT_EQ(Find("A/B/C"), &secondC) << "the first A is inactive now";
  a.SetActive(true);
  EXPECT_EQ(Find("A/B/C"), &deep) << "C is a descendant of B, not a child";
  // A path may begin at an object that is not a root.
  EXPECT_EQ(Find("B/Mid"), b.FindChild("Mid"));
  EXPECT_EQ(Find("A/Nothing"), nullptr);
  EXPECT_EQ(Find(""), nullptr);
  EXPECT_EQ(a.FindChild("B/Mid/C"), &deep);

  std::vector<GameObject*> all = AllObjects();
  // The first tree has four objects (A, B, Mid, C), the second has three (A, B, C), and the hidden
  // object makes 8.
  EXPECT_EQ(all.size(), 8u);
  EXPECT_NE(std::find(all.begin(), all.end(), &inactive), all.end());
  EXPECT_TRUE(Any(inactive.hideFlags & HideFlags::HideInHierarchy));
  EXPECT_TRUE(inactive.Scene().IsValid());

  // The search upwards begins with the object itself, which carries the component here.
  EXPECT_EQ(deep.GetComponentInParent<Plain>(), &deepPlain);
  EXPECT_EQ(b.GetComponentInChildren<Plain>(), &deepPlain);
  deep.SetActive(false);
  EXPECT_EQ(b.GetComponentInChildren<Plain>(), nullptr);
  EXPECT_EQ(b.GetComponentInChildren<Plain>(true), &deepPlain);
  // The default search passes over the inactive object, and none of its ancestors has the
  // component.
  EXPECT_EQ(deep.GetComponentInParent<Plain>(), nullptr);
  EXPECT_EQ(deep.GetComponentInParent<Plain>(true), &deepPlain);
}

TEST_F(SceneTest, ParentingRulesAndSiblingOrder) {
  GameObject& p = GameObject::Create("P");
  GameObject& x = GameObject::Create("X", p.GetHandle());
  GameObject& y = GameObject::Create("Y", p.GetHandle());
  GameObject& z = GameObject::Create("Z", p.GetHandle());
  z.SetSiblingIndex(0);
  // Moving Z to the front shifts X and Y back without changing their order.
  EXPECT_EQ(p.Children(), (std::vector<GameObject*>{&z, &x, &y}));
  z.SetAsLastSibling();
  EXPECT_EQ(z.SiblingIndex(), 2);
  LogCapture capture;
  p.SetParent(x.GetHandle());  // a cycle: refused
  // P is an ancestor of X, so it has to remain a root after the refused call.
  EXPECT_EQ(p.Parent(), nullptr);
  EXPECT_TRUE(capture.Contains("SetParent refused"));
  DontDestroyOnLoad(&x);  // not a root: refused
  EXPECT_TRUE(capture.Contains("only works for root objects"));
  // Both refusals leave the tree as it was: X still hangs under P.
  EXPECT_EQ(&x.Root(), &p);
}

}  // namespace
}  // namespace engine::test
