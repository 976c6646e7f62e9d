#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Where frame time comes from. Now() is seconds since the clock started.
class Clock {
 public:
  virtual ~Clock() = default;
  // Called once at step 2 of each frame; returns the time of the new frame.
  virtual double Tick() = 0;
  // The time now, between ticks too.
  virtual double Now() const = 0;
  // Waits until the clock reads `time` (frame pacing); a manual clock doesn't wait.
  virtual void WaitUntil(double time) = 0;
  // A manual clock makes the loop deterministic by default.
  virtual bool IsManual() const = 0;
};

// The machine's monotonic clock.
class RealClock final : public Clock {
 public:
  RealClock();
  double Tick() override { return Now(); }
  double Now() const override;
  void WaitUntil(double time) override;
  bool IsManual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Virtual time: each tick adds exactly `step` seconds (plus anything given to Advance).
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double step = 1.0 / 60.0) : step_(step) {}
  double Tick() override {
    now_ += step_ + extra_;
    extra_ = 0;
    return now_;
  }
  double Now() const override { return now_; }
  void WaitUntil(double) override {}
  bool IsManual() const override { return true; }

  void SetStep(double step) { step_ = step; }
  double Step() const { return step_; }
  // Adds to the next tick only: a simulated stall.
  void Advance(double seconds) { extra_ += seconds; }

 private:
  double step_;
  double now_ = 0;
  double extra_ = 0;
};

// The frame's times, written by the loop at step 2; read anywhere on the main thread. The game
// may set timeScale, fixedDeltaTime, maximumDeltaTime and targetFrameRate.
struct Time {
  float deltaTime = 0;          // game seconds of this frame (fixedDeltaTime inside FixedUpdate)
  float unscaledDeltaTime = 0;  // seconds of this frame, before timeScale, after the stall cap
  double time = 0;              // game seconds since start: sum of deltaTime
  double unscaledTime = 0;      // sum of unscaledDeltaTime
  double realtimeSinceStartup = 0;  // the clock at the frame's start, never capped
  double fixedTime = 0;             // game time of the last fixed step
  float timeScale = 1;              // 0 pauses game time, waits for seconds and fixed steps
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.1f;  // one frame never moves time further than this
  int targetFrameRate = -1;       // frames per second a real clock is paced to; <= 0: no pacing
  std::int64_t frameCount = 0;    // 1 during the first frame

  static Time& Current();
};

}  // namespace engine
