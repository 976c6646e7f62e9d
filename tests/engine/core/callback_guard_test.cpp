/*
 * Checks that an exception thrown by game code is logged with its source and does not stop the
 * frame. A behaviour that throws from one chosen callback runs beside a healthy probe, whose notes
 * in the shared journal show that the frames went on. Further tests cover a callback that fails on
 * each frame and a routine that throws after a wait. The log capture must exist before the failing
 * code runs, since Awake can already throw inside AddComponent.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/engine/core/core_fixture.h"

namespace engine::test {
namespace {

// Throws from the callback named in `failing`, every time it runs.
class Faulty : public Behaviour {
 public:
  explicit Faulty(std::string callback) : failing(std::move(callback)) {}
  std::string failing;
  int updates = 0;

 protected:
  void Awake() override { Fail("Awake"); }
  void Start() override { Fail("Start"); }
  void Update() override {
    // Counted before the throw, so a failed call is included.
    ++updates;
    Fail("Update");
  }
  void FixedUpdate() override { Fail("FixedUpdate"); }
  void LateUpdate() override { Fail("LateUpdate"); }
  void OnGUI() override { Fail("OnGUI"); }
  void OnDisable() override { Fail("OnDisable"); }
  void OnDestroy() override { Fail("OnDestroy"); }
  void OnApplicationFocus(bool) override { Fail("OnApplicationFocus"); }

 private:
  void Fail(const std::string& callback) {
    if (callback == failing) throw std::runtime_error(callback + " broke");
  }
};

TEST_F(CoreTest, AnExceptionInACallbackIsLoggedWithTheObjectAndTheFrameGoesOn) {
  for (std::string callback : {"Awake", "Start", "Update", "FixedUpdate", "LateUpdate", "OnGUI",
                               "OnApplicationFocus", "OnDisable", "OnDestroy"}) {
    SCOPED_TRACE(callback);
    LogCapture log;
    GameObject& object = GameObject::Create("Broken" + callback);
    object.AddComponent<Faulty>(callback);
    GameObject& neighbour = GameObject::Create("Neighbour");
    neighbour.AddComponent<Probe>(&journal);
    Frames(2);
    // The focus has to change for OnApplicationFocus to be called, and going back to true leaves
    // the runtime as the next round expects it.
    runtime.NotifyFocus(false);
    runtime.NotifyFocus(true);
    Destroy(object);
    Frames(1);

    EXPECT_TRUE(log.Contains("Exception: " + callback + " broke (" + callback + " of 'Broken" +
                             callback + "')"));
    std::vector<std::string> seen = Take();
    // Two frames plus the one in which the broken object is destroyed make 3.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Neighbour:Update"), 3)
        << "the other behaviours ran on every frame";
    // Removing the neighbour and dropping its last notes lets the next callback name start its
    // count at zero.
    Destroy(neighbour);
    Frames(1);
    Take();
  }
}

TEST_F(CoreTest, AnUpdateThatThrowsRunsAgainNextFrame) {
  LogCapture log;
  auto& faulty = GameObject::Create("Flaky").AddComponent<Faulty>("Update");
  Frames(3);
  EXPECT_EQ(faulty.updates, 3);
  EXPECT_EQ(log.Count(), 3u);
}

TEST_F(CoreTest, ARoutineThatThrowsIsLoggedWithItsOwner) {
  LogCapture log;
  auto& owner = GameObject::Create("Runner").AddComponent<Plain>();
  owner.StartRoutine([]() -> Routine {
    // Waiting first moves the throw out of StartRoutine and into a later Step. The lambda captures
    // nothing, so the coroutine may outlive the temporary lambda object.
    co_await NextFrame{};
    throw std::runtime_error("lost the way");
  }());
  Frames(2);
  EXPECT_TRUE(log.Contains("Exception: lost the way (a routine of 'Runner')"));
}

}  // namespace
}  // namespace engine::test
