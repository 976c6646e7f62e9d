/*
 * Builds keyframed curves, samples them and groups them into clips. AddKey keeps the keys sorted
 * as they arrive, and Evaluate relies on that order for its binary search. A curve holds one
 * number per key, so the scale, offset and colour helpers split their input into parallel tracks
 * through Add, which returns the clip for chaining.
 */
#include "engine/ui/animation_clip.h"

#include <algorithm>

namespace engine::ui {

Curve::Curve(std::initializer_list<Keyframe> keys) {
  for (const Keyframe& key : keys) AddKey(key.time, key.value);
}

// A key at an existing time goes after the ones already there, which makes a step: with (0, 0),
// (1, 0), (1, 5), (2, 5) the curve stays at 0 until time 1 and is 5 from there.
void Curve::AddKey(float time, float value) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, Keyframe{time, value});
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The returns above leave only times strictly between the first and last key, so `next` is
  // neither begin nor end and `next - 1` exists. For keys (0, 10) and (2, 20), time 0.5 gives a
  // quarter of the way, 12.5.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& to = *next;
  const Keyframe& from = *(next - 1);
  float span = to.time - from.time;
  if (span <= 0) return to.value;
  return Lerp(from.value, to.value, (time - from.time) / span);
}

float AnimationClip::Length() const {
  float length = 0;
  for (const AnimationTrack& track : tracks) length = std::max(length, track.curve.Duration());
  return length;
}

AnimationClip& AnimationClip::Add(std::string path, AnimatedProperty property, Curve curve) {
  tracks.push_back({std::move(path), property, std::move(curve)});
  return *this;
}

AnimationClip& AnimationClip::AddScale(std::string path, Curve curve) {
  // Passes copies; only the last Add may move `path` and `curve` away.
  Add(path, AnimatedProperty::ScaleX, curve);
  return Add(std::move(path), AnimatedProperty::ScaleY, std::move(curve));
}

AnimationClip& AnimationClip::AddOffset(std::string path,
                                        std::initializer_list<std::pair<float, Vec2>> keys) {
  Curve x, y;
  for (const auto& [time, offset] : keys) {
    x.AddKey(time, offset.x);
    y.AddKey(time, offset.y);
  }
  Add(path, AnimatedProperty::OffsetX, std::move(x));
  return Add(std::move(path), AnimatedProperty::OffsetY, std::move(y));
}

AnimationClip& AnimationClip::AddColor(std::string path, std::initializer_list<ColorKey> keys) {
  Curve r, g, b, a;
  for (const ColorKey& key : keys) {
    r.AddKey(key.time, key.color.r);
    g.AddKey(key.time, key.color.g);
    b.AddKey(key.time, key.color.b);
    a.AddKey(key.time, key.color.a);
  }
  Add(path, AnimatedProperty::ColorR, std::move(r));
  Add(path, AnimatedProperty::ColorG, std::move(g));
  Add(path, AnimatedProperty::ColorB, std::move(b));
  return Add(std::move(path), AnimatedProperty::Alpha, std::move(a));
}

}  // namespace engine::ui
