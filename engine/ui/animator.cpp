/*
 * Plays clips by moving a time through the current state and writing each track's curve value to
 * its target object. Play and the chaining in Advance choose the state, Bind looks up its targets,
 * and Apply writes the values. The bindings match the current clip's tracks by index, so a change
 * of state or of its clip needs Bind before the next Apply. While enabled, the animator is
 * advanced by the runtime's animate event.
 */
#include "engine/ui/animator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

// Guards against a state chain that loops through zero-length clips within one advance.
constexpr int MAX_CHAINED_STATES = 16;

// Scale, rotation and offset need a RectTransform, the colour channels a ColorTarget. When the
// object lacks the component, the value is dropped silently.
void ApplyTrack(GameObject& target, AnimatedProperty property, float value) {
  if (property == AnimatedProperty::Active) {
    target.SetActive(value >= 0.5f);
    return;
  }
  if (auto* rect = target.GetComponent<RectTransform>()) {
    RectLayout& layout = rect->layout;
    switch (property) {
      case AnimatedProperty::ScaleX:
        layout.localScale.x = value;
        return;
      case AnimatedProperty::ScaleY:
        layout.localScale.y = value;
        return;
      case AnimatedProperty::Rotation:
        layout.rotation = value;
        return;
      case AnimatedProperty::OffsetX:
        layout.anchoredPosition.x = value;
        return;
      case AnimatedProperty::OffsetY:
        layout.anchoredPosition.y = value;
        return;
      default:
        break;
    }
  }
  auto* colored = target.GetComponent<ColorTarget>();
  if (colored == nullptr) return;
  // Reads the whole colour and changes one channel, so the tracks for the other channels keep
  // their effect.
  Color color = colored->GetColor();
  switch (property) {
    case AnimatedProperty::ColorR:
      color.r = value;
      break;
    case AnimatedProperty::ColorG:
      color.g = value;
      break;
    case AnimatedProperty::ColorB:
      color.b = value;
      break;
    case AnimatedProperty::Alpha:
      color.a = value;
      break;
    default:
      return;
  }
  colored->SetColor(color);
}

}  // namespace

AnimatorState& Animator::AddState(std::string name, AnimationClip clip, bool loop,
                                  std::string next) {
  // Looked up before `name` is moved from. Replacing a state in place keeps its index, so
  // `current_` still points at it; the time isn't reset. The returned reference lasts only until a
  // later AddState makes the vector grow.
  int index = IndexOf(name);
  AnimatorState state{std::move(name), std::move(clip), loop, std::move(next), 1};
  if (index >= 0) {
    states_[index] = std::move(state);
    if (index == current_) Bind();
    return states_[index];
  }
  states_.push_back(std::move(state));
  return states_.back();
}

bool Animator::HasState(std::string_view name) const {
  return IndexOf(name) >= 0;
}

int Animator::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool Animator::Play(std::string_view name) {
  int index = IndexOf(name);
  if (index < 0) {
    Log::Warning("Animator on '" + gameObject().Name() + "': no state '" + std::string(name) + "'");
    return false;
  }
  ++plays_;
  current_ = index;
  time_ = 0;
  finished_ = false;
  Bind();
  Apply();
  return true;
}

std::string_view Animator::CurrentState() const {
  if (current_ < 0) return {};
  return states_[current_].name;
}

// Requires a current state. A path that finds no object still adds an empty handle, which keeps
// the indexes in step with the tracks; Apply skips it. Paths are resolved only here, so a child
// added or renamed later is missed until the next Bind.
void Animator::Bind() {
  bindings_.clear();
  for (const AnimationTrack& track : states_[current_].clip.tracks) {
    GameObject* target = track.path.empty() ? &gameObject() : gameObject().FindChild(track.path);
    bindings_.push_back({target != nullptr ? target->GetHandle() : Handle<GameObject>{}});
  }
}

void Animator::Apply() {
  if (current_ < 0) return;
  const AnimationClip& clip = states_[current_].clip;
  for (std::size_t i = 0; i < clip.tracks.size() && i < bindings_.size(); ++i) {
    if (GameObject* target = bindings_[i].target.Get()) {
      ApplyTrack(*target, clip.tracks[i].property, clip.tracks[i].curve.Evaluate(time_));
    }
  }
}

void Animator::Advance(float seconds) {
  if (current_ < 0 || finished_ || seconds < 0) return;
  time_ += seconds * states_[current_].speed;
  for (int chained = 0; chained < MAX_CHAINED_STATES; ++chained) {
    const AnimatorState& state = states_[current_];
    float length = state.clip.Length();
    if (state.loop) {
      // Keeps the remainder, so a loop doesn't drift: time 5 in a clip of length 2 becomes 1. The
      // check avoids a division by zero, for which fmod gives NaN.
      if (length > 0) time_ = std::fmod(time_, length);
      break;
    }
    if (time_ < length) break;
    // The time past the end carries into the next state. With a clip of length 1 and time 1.3, the
    // last frame is applied at 1, listeners are told, and the next state starts at 0.3, where the
    // loop checks it against its own length.
    float overflow = time_ - length;
    time_ = length;
    Apply();
    // Copied because a listener may call AddState, which can move or replace the state that
    // `state` refers to.
    std::string ended = state.name;
    int next = state.next.empty() ? -1 : IndexOf(state.next);
    // Counting plays also catches a listener that restarts the same state, which comparing
    // `current_` would not show.
    int plays = plays_;
    stateEnded.Raise(ended);
    if (plays != plays_) return;  // a listener started another state
    if (next < 0) {
      finished_ = true;
      return;
    }
    current_ = next;
    time_ = overflow;
    Bind();
  }
  Apply();
}

void Animator::OnEnable() {
  tick_ = Runtime::Current().animate.Subscribe([this] {
    const Time& time = Runtime::Current().GetTime();
    Advance(useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
  });
  if (!defaultPlayed_ && !defaultState.empty()) {
    // Set before Play, so the default is tried once, even if its name is unknown. Enabling again
    // later resumes the state and time that were left.
    defaultPlayed_ = true;
    Play(defaultState);
  }
}

void Animator::OnDisable() {
  tick_.Reset();
}

}  // namespace engine::ui
