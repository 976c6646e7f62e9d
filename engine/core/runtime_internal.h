#pragma once

// The Runtime's private parts, shared by the core's source files only.

#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/callback_guard.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace engine {

class Registry {
 public:
  ObjectId Add(Object* object);
  void Remove(ObjectId id);
  Object* Resolve(ObjectId id) const {
    if (id.serial == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.serial == id.serial ? slot.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t serial = 0;
  };
  std::vector<Slot> slots_{1};  // slot 0 is never used
  std::vector<std::uint32_t> free_;
};

struct RoutineRecord {
  std::uint64_t id = 0;
  ObjectId owner;
  Routine::Coroutine root;
  std::coroutine_handle<> resumePoint;
  detail::RoutineWait wait;
  double wakeTime = 0;
  std::int64_t frame = 0;  // frame in which it began to wait
  std::uint64_t endOfFramePass = 0;
  bool isInvoke = false;
  bool running = false;
  bool dead = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Runtime& runtime) : runtime_(runtime) {}
  ~RoutineScheduler();

  RoutineHandle Start(ObjectId owner, Routine routine, bool isInvoke);
  void Stop(std::uint64_t id);
  // Routines (isInvoke false) or invokes (true) of one owner.
  void StopOwned(ObjectId owner, bool invokes);
  bool IsRunning(std::uint64_t id) const;
  bool HasOwned(ObjectId owner, bool invokes) const;
  void SetWait(std::coroutine_handle<> resumePoint, detail::RoutineWait wait);

  // Seconds until the first routine would resume; 0 when one waits for a frame or condition.
  double SecondsToNextWake() const;
  // Step 5: the waits for frames, seconds and conditions.
  void ResumeFrameWaits();
  // Step 8: the waits for the end of the frame.
  void ResumeEndOfFrame();
  void StopAll();

 private:
  void Resume(RoutineRecord& record);
  void Finish(RoutineRecord& record);
  void Compact();

  Runtime& runtime_;
  std::vector<std::unique_ptr<RoutineRecord>> records_;
  RoutineRecord* current_ = nullptr;
  int depth_ = 0;
  std::uint64_t nextId_ = 1;
  std::uint64_t endOfFramePass_ = 0;
};

class WorkerPool {
 public:
  explicit WorkerPool(MainThreadQueue& queue) : queue_(queue) {}
  ~WorkerPool();
  void Submit(std::function<void()> work, std::function<void()> completion);
  void WaitIdle();
  bool Busy();

 private:
  struct Job {
    std::function<void()> work;
    std::function<void()> completion;
  };
  void Loop();

  static constexpr int THREADS = 4;
  MainThreadQueue& queue_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  int outstanding_ = 0;  // queued or running
  bool stopping_ = false;
};

struct Runtime::Impl {
  explicit Impl(Runtime& runtime) : scheduler(runtime), workers(runtime.Queue()) {}

  Registry registry;
  std::vector<std::unique_ptr<GameObject>> objects;  // creation order; null once freed
  std::vector<Component*> components;                // creation order; null once freed
  std::vector<Behaviour*> behaviours;
  std::vector<ObjectId> pendingDestroy;
  std::vector<ObjectId> pendingAwake;
  int batchDepth = 0;
  int creationScene = 0;  // the scene being built, else 0
  RoutineScheduler scheduler;

  struct TaskTimer {
    std::coroutine_handle<> coroutine;
    double wakeTime;
    std::int64_t frame;
  };
  std::vector<TaskTimer> taskTimers;
  WorkerPool workers;

  // Step 9: every pending destroy, including those its callbacks add.
  void FlushDestroys();
  void ResumeTaskTimers(const Time& time);
  // After step 9: destroys the waiting task frames whose owner is gone or token cancelled.
  void CancelOrphanedTasks();
  // Seconds until anything scheduled is due (routines, invokes, task delays, posted work,
  // workers); 0 when something is due now or next frame.
  double SecondsToNextWake(Runtime& runtime);
  void DestroyEverything();
};

// The lifecycle rules written on Component and Behaviour.
struct Lifecycle {
  static void Awaken(Component& component);
  static void Enable(Component& component);
  static void Disable(Component& component);
  // Recomputes active-in-hierarchy below `root` and raises the callbacks of what changed.
  static void RefreshActivation(GameObject& root);
  static void MarkDestroying(GameObject& object);
  static void MarkDestroying(Component& component) { component.destroying_ = true; }
  static void SetScene(GameObject& object, int handle) { object.sceneHandle_ = handle; }
  static int SceneOf(const GameObject& object) { return object.sceneHandle_; }
  static void CollectChanged(GameObject& object, bool parentActive, std::vector<ObjectId>& changed);
  static void RunDestroyCallbacks(Object& object);
  static void Free(Object& object, Runtime::Impl& impl);

  // Each callback runs guarded: an exception escaping it is logged with the object's name.
  static void CallStart(Behaviour& b) {
    Guard(b, "Start", [&] { b.Start(); });
  }
  static void CallUpdate(Behaviour& b) {
    Guard(b, "Update", [&] { b.Update(); });
  }
  static void CallFixedUpdate(Behaviour& b) {
    Guard(b, "FixedUpdate", [&] { b.FixedUpdate(); });
  }
  static void CallLateUpdate(Behaviour& b) {
    Guard(b, "LateUpdate", [&] { b.LateUpdate(); });
  }
  static void CallOnGUI(Behaviour& b) {
    Guard(b, "OnGUI", [&] { b.OnGUI(); });
  }
  static void CallFocus(Behaviour& b, bool v) {
    Guard(b, "OnApplicationFocus", [&] { b.OnApplicationFocus(v); });
  }
  static void CallPause(Behaviour& b, bool v) {
    Guard(b, "OnApplicationPause", [&] { b.OnApplicationPause(v); });
  }
  template <class Fn>
  static void Guard(Component& c, std::string_view callback, Fn&& fn) {
    GuardCallback(callback, c.gameObject_, std::forward<Fn>(fn));
  }
  static bool Started(const Behaviour& b) { return b.started_; }
  static void SetStarted(Behaviour& b) { b.started_ = true; }
};

// Destroys every task coroutine still suspended (the Runtime is ending).
void DestroySuspendedTasks();

inline Runtime::Impl& Internals() {
  return Runtime::Current().Internals();
}

}  // namespace engine
