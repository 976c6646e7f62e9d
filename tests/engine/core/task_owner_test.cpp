#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/task.h"
#include "engine/log.h"
#include "tests/engine/core/core_fixture.h"

namespace engine::test {
namespace {

// Notes in the journal when the coroutine's locals are unwound.
struct Unwound {
  std::vector<std::string>* journal;
  ~Unwound() { journal->push_back("unwound"); }
};

// A screen's asynchronous work: waits, then writes into its owner.
class Screen : public Behaviour {
 public:
  std::vector<std::string>* journal = nullptr;
  int shown = 0;

  Task<> ShowAfterDelay() {
    Unwound guard{journal};
    co_await Delay(0.05);
    ++shown;
    journal->push_back("shown");
  }
  Task<int> Fetch(TaskSource<int>& source) {
    Unwound guard{journal};
    int value = co_await source.GetTask();
    shown = value;
    co_return value;
  }
};

class TaskOwnerTest : public CoreTest {
 protected:
  Screen& MakeScreen() {
    auto& screen = GameObject::Create("Screen").AddComponent<Screen>();
    screen.journal = &journal;
    return screen;
  }
};

TEST_F(TaskOwnerTest, ADestroyedOwnerIsNeverResumedInto) {
  Screen& screen = MakeScreen();
  Task<> task = screen.ShowAfterDelay();
  task.TieTo(screen.HandleAs<Screen>());
  Destroy(screen.gameObject());
  Frames(1);  // the destroy at step 9 takes the waiting frame with it
  EXPECT_EQ(Take(), (std::vector<std::string>{"unwound"}));
  ASSERT_TRUE(task.IsDone());
  EXPECT_TRUE(task.IsCancelled());
  EXPECT_THROW(task.Get(), TaskCancelled);
  Frames(5);
  EXPECT_TRUE(Take().empty());
}

TEST_F(TaskOwnerTest, ALiveOwnerChangesNothing) {
  Screen& screen = MakeScreen();
  Task<> task = screen.ShowAfterDelay();
  task.TieTo(screen.HandleAs<Screen>());
  Frames(5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"shown", "unwound"}));
  EXPECT_FALSE(task.IsCancelled());
  EXPECT_EQ(screen.shown, 1);
}

TEST_F(TaskOwnerTest, ACancelledTokenEndsTheTaskAndItsAwaiterSeesWhy) {
  Screen& screen = MakeScreen();
  TaskSource<int> reply;  // a service answering later, or never
  CancelSource closing;
  auto caller = [&]() -> Task<> {
    try {
      co_await screen.Fetch(reply).TieTo(closing.Token());
    } catch (const TaskCancelled&) {
      journal.push_back("caller saw the cancel");
    }
  };
  Task<> outer = caller();
  closing.Cancel();
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"unwound", "caller saw the cancel"}));
  EXPECT_TRUE(outer.IsDone());
  reply.SetResult(5);  // the answer arrives after the screen closed: nothing is resumed
  EXPECT_EQ(screen.shown, 0);
}

TEST_F(TaskOwnerTest, TheTasksItAwaitsTakeTheTieOver) {
  Screen& screen = MakeScreen();
  LogCapture log;
  auto flow = [&]() -> Task<> {
    co_await screen.ShowAfterDelay();  // untied itself: it inherits the tie of its awaiter
    journal.push_back("after");
  };
  flow().TieTo(screen.HandleAs<Screen>()).Forget();
  Destroy(screen.gameObject());
  Frames(5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"unwound"}));
  EXPECT_EQ(log.Count(), 0u) << "a cancel is no fault: a forgotten task logs nothing";
}

TEST_F(TaskOwnerTest, AWorkerResultArrivingAfterTheOwnerWentIsDropped) {
  runtime.SetDeterministic(false);  // the job must outlive the owner's frame
  Screen& screen = MakeScreen();
  std::atomic<bool> release = false;
  auto load = [&]() -> Task<> {
    int value = co_await RunOnWorker([&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 7;
    });
    screen.shown = value;  // would write into a destroyed behaviour
  };
  Task<> task = load().TieTo(screen.HandleAs<Screen>());
  Destroy(screen.gameObject());
  Frames(1);
  EXPECT_TRUE(task.IsCancelled()) << "cancelled at the destroy, without waiting for the job";
  release = true;
  runtime.WaitForWorkers();
  Frames(1);  // the result is drained and dropped
  EXPECT_TRUE(task.IsCancelled());
}

}  // namespace
}  // namespace engine::test
