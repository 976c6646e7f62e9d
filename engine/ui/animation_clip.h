#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine::ui {

struct Keyframe {
  float time = 0;  // seconds from the clip's start
  float value = 0;
};

// Keys joined by straight lines; before the first key the curve holds the first value, after the
// last the last value. Keys are kept sorted by time.
class Curve {
 public:
  Curve() = default;
  Curve(std::initializer_list<Keyframe> keys);

  void AddKey(float time, float value);
  float Evaluate(float time) const;
  // The time of the last key; 0 for an empty curve.
  float Duration() const { return keys_.empty() ? 0 : keys_.back().time; }
  bool Empty() const { return keys_.empty(); }
  const std::vector<Keyframe>& Keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

// What a track drives on its target object: the rect's local scale, rotation (degrees about z)
// and anchored position; the red, green, blue and alpha of the object's graphic's colour; the
// object's active flag (on while the curve is 0.5 or more).
enum class AnimatedProperty {
  ScaleX,
  ScaleY,
  Rotation,
  OffsetX,
  OffsetY,
  ColorR,
  ColorG,
  ColorB,
  Alpha,
  Active,
};

// One property of one object over time. `path` names the object from the animator's own: empty
// for itself, "A/B" for its child A's child B (by name).
struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::ScaleX;
  Curve curve;
};

struct ColorKey {
  float time = 0;
  Color color;
};

// A keyframed clip: tracks played together. Its length is that of its longest track.
struct AnimationClip {
  std::vector<AnimationTrack> tracks;

  float Length() const;
  AnimationClip& Add(std::string path, AnimatedProperty property, Curve curve);
  // Both scale axes with the same keys.
  AnimationClip& AddScale(std::string path, Curve curve);
  // The position as (x, y) keys: two tracks.
  AnimationClip& AddOffset(std::string path, std::initializer_list<std::pair<float, Vec2>> keys);
  // Red, green, blue and alpha tracks.
  AnimationClip& AddColor(std::string path, std::initializer_list<ColorKey> keys);
};

}  // namespace engine::ui
