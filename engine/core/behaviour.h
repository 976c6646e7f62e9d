#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

// A component with an enabled switch that the frame loop calls. The loop runs one frame in the
// order written in loop.cpp; per behaviour that means, for active and enabled behaviours only
// and in the order the behaviours were created:
// - Start: once, before the behaviour's first FixedUpdate and Update: at step 4 of the first
//   frame on which it is active and enabled (so objects made during a frame start on the next).
// - FixedUpdate: step 3, once per whole fixed step (Time::fixedDeltaTime, 0.02 s) in the
//   frame's accumulator; zero or several times per frame. Time::deltaTime reads the fixed step.
// - Update: step 4, once per frame, after the Starts.
// - LateUpdate: step 6, once per frame, after routines and the main-thread queue.
// - OnGUI: step 7, after the UI is rendered; immediate-mode drawing goes here.
// - OnApplicationFocus(hasFocus) / OnApplicationPause(paused): at step 1 when the platform
//   reports focus lost/gained or minimise/restore (Runtime::NotifyFocus / NotifyPause).
// Awake, OnEnable, OnDisable and OnDestroy are described on Component.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  // Raises OnEnable / OnDisable when the object is active in the hierarchy. Routines go on.
  void SetEnabled(bool value);
  bool SelfEnabled() const override { return enabled_; }

  // Runs the routine at once up to its first wait, then resumes it as its waits end. Refused
  // (logged, empty handle) when the object is not active in the hierarchy. A routine ends with
  // its owner: when the owner is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  // Harmless for an empty or finished handle.
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Calls fn once after `delay` seconds of game time (scaled), at step 5 of a later frame.
  // Invokes live until cancelled or the owner is destroyed (deactivation keeps them).
  void Invoke(std::function<void()> fn, float delay);
  // Calls fn after `delay`, then every `interval` seconds (at most once per frame).
  void InvokeRepeating(std::function<void()> fn, float delay, float interval);
  void CancelInvoke();
  bool IsInvoking() const;

  Handle<Behaviour> GetBehaviourHandle() const { return HandleAs<Behaviour>(); }

 protected:
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }

 private:
  friend struct Lifecycle;
  friend class Runtime;

  bool enabled_ = true;
  bool started_ = false;
};

}  // namespace engine
