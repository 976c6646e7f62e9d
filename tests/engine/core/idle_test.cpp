/*
 * Checks when the main loop may sleep through an idle frame and for how long. A fake clock and a
 * fake window record the waits asked of them instead of blocking, so each Step returns at once and
 * leaves its decision in one of two lists. The runtime takes ownership of the clock but gets a
 * plain pointer to the host.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/task.h"

namespace engine {
namespace {

// A real-time clock that only pretends to wait, so the test runs at once.
class PacedClock final : public Clock {
 public:
  // Time moves by 1/60 s per tick whatever waits were asked for, which keeps the expected sleeps
  // exact.
  double Tick() override { return now_ += 1.0 / 60; }
  double Now() const override { return now_; }
  // Stores the time left, not the deadline.
  void WaitUntil(double time) override { waits.push_back(time - now_); }
  bool IsManual() const override { return false; }
  std::vector<double> waits;

 private:
  double now_ = 0;
};

// A window whose frames show nothing new and had no events; it records the sleeps asked for.
class IdleHost final : public FrameHost {
 public:
  bool FrameWasIdle() const override { return idle; }
  void WaitForEvents(double seconds) override { sleeps.push_back(seconds); }
  bool idle = true;
  std::vector<double> sleeps;
};

class Plain : public Behaviour {};

class IdleTest : public testing::Test {
 protected:
  IdleTest() : clock(new PacedClock), runtime(std::unique_ptr<Clock>(clock)) {
    runtime.SetFrameHost(&host);
    runtime.GetTime().targetFrameRate = 60;
  }
  PacedClock* clock;
  Runtime runtime;
  IdleHost host;
};

TEST_F(IdleTest, AnIdleFrameSleepsOnlyWhenTheProgramAllowsIt) {
  runtime.Step();
  EXPECT_TRUE(host.sleeps.empty()) << "off by default: paced at the target rate";
  EXPECT_EQ(clock->waits.size(), 1u);

  runtime.SetIdleAllowed(true);
  runtime.Step();
  ASSERT_EQ(host.sleeps.size(), 1u);
  // Nothing is scheduled here, so the sleep has its full length.
  EXPECT_DOUBLE_EQ(host.sleeps[0], Runtime::IDLE_WAIT);

  host.idle = false;  // something was drawn, or an event came
  runtime.Step();
  EXPECT_EQ(host.sleeps.size(), 1u);
}

TEST_F(IdleTest, TheSleepEndsByTheNextTimedWaitAndNotAtAllForAFrameWait) {
  runtime.SetIdleAllowed(true);
  auto& owner = GameObject::Create("Menu").AddComponent<Plain>();
  owner.Invoke([] {}, 0.05f);
  runtime.Step();
  ASSERT_EQ(host.sleeps.size(), 1u);
  // The step itself uses up 1/60 s of the 0.05 s, which leaves about 0.033 s to sleep.
  EXPECT_NEAR(host.sleeps[0], 0.05 - 1.0 / 60, 1e-6) << "woken for the invoke";

  owner.StartRoutine([]() -> Routine {
    for (;;) co_await NextFrame{};
  }());
  runtime.Step();
  EXPECT_EQ(host.sleeps.size(), 1u) << "a routine waiting for frames gets them";
  // With the endless routine and the invoke gone, the delay below is what limits the next sleep.
  owner.StopAllRoutines();
  owner.CancelInvoke();

  Task<> delayed = []() -> Task<> { co_await Delay(0.02); }();
  runtime.Step();
  ASSERT_EQ(host.sleeps.size(), 2u);
  // An upper bound is enough: sleeping longer than the delay would resume the task late.
  EXPECT_LE(host.sleeps[1], 0.02);
}

}  // namespace
}  // namespace engine
