#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/animation_clip.h"

namespace engine::ui {

// A named state: a clip played once or looped, optionally followed by another state when a
// once-played clip ends.
struct AnimatorState {
  std::string name;
  AnimationClip clip;
  bool loop = false;
  std::string next;  // empty: hold the last frame
  float speed = 1;
};

// Plays named states on its object and its descendants. Advances each frame at step 6 (after
// LateUpdate) by the frame's game time, or real time with useUnscaledTime. Values are absolute:
// a track sets its property to the curve's value at the state's time.
class Animator final : public Behaviour {
 public:
  bool useUnscaledTime = false;
  // The state that starts when the animator is first enabled; empty for none.
  std::string defaultState;

  AnimatorState& AddState(std::string name, AnimationClip clip, bool loop = false,
                          std::string next = {});
  bool HasState(std::string_view name) const;
  // Starts the state from its beginning and applies its first frame now. An unknown name is
  // refused with a log line and changes nothing.
  bool Play(std::string_view name);
  void Stop() { current_ = -1; }

  // The state playing (or holding its last frame), or empty.
  std::string_view CurrentState() const;
  // Seconds into the current state.
  float StateTime() const { return time_; }
  // A once-played state reached its end (and had no next state).
  bool Finished() const { return finished_; }

  // Moves the current state on by `seconds` and applies it; the frame loop calls it.
  void Advance(float seconds);

  // (state name) when a once-played state reaches its end, before any next state starts.
  Event<const std::string&> stateEnded;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Binding {
    Handle<GameObject> target;
  };
  void Bind();
  void Apply();
  int IndexOf(std::string_view name) const;

  std::vector<AnimatorState> states_;
  std::vector<Binding> bindings_;  // one per track of the current state
  int current_ = -1;
  float time_ = 0;
  bool finished_ = false;
  bool defaultPlayed_ = false;
  int plays_ = 0;  // counts Play calls
  Subscription tick_;
};

}  // namespace engine::ui
