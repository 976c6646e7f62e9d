/*
 * Checks how coroutine tasks pass on results and errors, and on which frame they resume. A task
 * runs at once up to its first wait; a TaskSource, a frame, a delay, a worker job or another task
 * then resumes it. The cases built on CoreTest drive the fixture's runtime with Frames and read
 * the order of events from its journal. The RuntimeEnd cases build their own Runtime in an inner
 * scope, because they check what happens to waiting tasks when it ends.
 */
#include "engine/core/task.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/engine/core/core_fixture.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

// Owns the inner task by value, so a chain of calls keeps its inner tasks for as long as the outer
// one waits.
Task<int> Twice(Task<int> inner) {
  co_return 2 * co_await inner;
}

// Waits a frame before throwing, so the error arises after the caller already holds the task or
// has let go of it.
Task<int> Fails() {
  co_await NextFrameAsync();
  throw std::runtime_error("fetch failed");
}

TEST_F(CoreTest, TasksChainAndCarryResultsThroughSources) {
  TaskSource<int> source;
  Task<int> chained = Twice(Twice(source.GetTask()));
  EXPECT_FALSE(chained.IsDone());
  // Resumes the whole chain before returning, with no frame in between: 5 becomes 10 in the inner
  // Twice and 20 in the outer.
  source.SetResult(5);
  ASSERT_TRUE(chained.IsDone());
  EXPECT_EQ(chained.Get(), 20);

  auto immediate = []() -> Task<std::string> { co_return "now"; };
  EXPECT_EQ(immediate().Get(), "now") << "a task runs when called, up to its first wait";
}

TEST_F(CoreTest, TaskExceptionsReachTheAwaiterOrTheLog) {
  auto catcher = [&]() -> Task<> {
    try {
      co_await Fails();
    } catch (const std::runtime_error& e) {
      journal.push_back(std::string("caught ") + e.what());
    }
  };
  Task<> caught = catcher();
  LogCapture capture;
  // No one can await this task any more, so its error goes to the log. The catcher's task handles
  // the same error itself and ends without one.
  Fails().Forget();
  Frames(1);
  EXPECT_TRUE(caught.IsDone());
  EXPECT_FALSE(caught.HasError());
  EXPECT_EQ(Take(), (Journal{"caught fetch failed"}));
  EXPECT_TRUE(capture.Contains("Exception: fetch failed"));

  // A task that is neither awaited nor forgotten keeps its error, and Get throws it again.
  Task<int> kept = Fails();
  Frames(1);
  EXPECT_TRUE(kept.HasError());
  EXPECT_THROW(kept.Get(), std::runtime_error);
}

TEST_F(CoreTest, DelaysResumeOnLaterFrames) {
  auto sequence = [&]() -> Task<> {
    journal.push_back("start@" + std::to_string(Time::Current().frameCount));
    co_await NextFrameAsync();
    journal.push_back("next@" + std::to_string(Time::Current().frameCount));
    // Resumes on the first frame that reaches the delay: at 1/60 s a frame, 0.09 s is 5.4 frames,
    // so six frames after frame 1 is frame 7.
    co_await Delay(0.09);
    journal.push_back("delay@" + std::to_string(Time::Current().frameCount));
  };
  Task<> task = sequence();
  Frames(8);
  EXPECT_EQ(Take(), (Journal{"start@0", "next@1", "delay@7"}));
  EXPECT_TRUE(task.IsDone());
}

TEST_F(CoreTest, WorkerResultsArriveOnTheMainThreadDeterministically) {
  ASSERT_TRUE(runtime.Deterministic());
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> ranOnWorker = false;
  auto load = [&]() -> Task<> {
    int value = co_await RunOnWorker([&] {
      ranOnWorker = std::this_thread::get_id() != mainThread;
      // Makes the job far slower than a step of the manual clock, so a result in frame 1 shows
      // that the frame waited for it.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      return 41;
    });
    journal.push_back("got " + std::to_string(value + 1) + "@" +
                      std::to_string(Time::Current().frameCount));
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    // The job's exception is thrown out of this co_await a frame later. Nothing in load catches
    // it, so it ends up in the task.
    co_await RunOnWorker([] { throw std::runtime_error("disk gone"); });
  };
  Task<> task = load();
  Frames(1);  // the frame waits for the slow job: its result lands at step 5 of frame 1
  EXPECT_EQ(Take(), (Journal{"got 42@1"}));
  EXPECT_TRUE(ranOnWorker);
  Frames(1);
  ASSERT_TRUE(task.IsDone());
  EXPECT_THROW(task.Get(), std::runtime_error);
}

TEST_F(CoreTest, RoutinesAwaitTasksAndPostsRunAtStepFive) {
  TaskSource<int> source;
  auto& owner = GameObject::Create("O").AddComponent<Plain>();
  auto routine = [&]() -> Routine {
    int v = co_await source.GetTask();
    journal.push_back("routine got " + std::to_string(v));
  };
  owner.StartRoutine(routine());
  // Posts from a second thread, and joins it so that this post is queued before the next one.
  std::thread poster([] { Post([] {}); });
  poster.join();
  Post([&] { source.SetResult(3); });
  Frames(1);  // the post runs after the routines of step 5: the routine sees it next frame
  EXPECT_TRUE(Take().empty());
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"routine got 3"}));
}

TEST(RuntimeEnd, SuspendedTasksAndQueuedWorkGoWithTheRuntime) {
  TaskSource<int> never;
  {
    Runtime runtime(std::make_unique<ManualClock>());
    auto waiter = [&]() -> Task<int> { co_return co_await never.GetTask(); };
    Task<int> pending = waiter();
    // The closure is a temporary that is gone while its coroutine still waits. This works only
    // because it captures nothing.
    Task<> delayed = []() -> Task<> { co_await Delay(100); }();
    runtime.Step();
    EXPECT_FALSE(pending.IsDone());
  }  // no leak: the sanitizer build checks the frames are freed
  EXPECT_EQ(Runtime::CurrentOrNull(), nullptr);
}

TEST(RuntimeEnd, ASourceOutlivingTheRuntimeResumesNothing) {
  TaskSource<int> late;  // a service that outlives the runtime
  std::vector<int> got;
  {
    Runtime runtime(std::make_unique<ManualClock>());
    auto waiter = [&]() -> Task<> { got.push_back(co_await late.GetTask()); };
    waiter().Forget();
    runtime.Step();
  }
  late.SetResult(7);  // its awaiter went with the runtime
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(late.IsSet());
}

}  // namespace
}  // namespace engine::test
