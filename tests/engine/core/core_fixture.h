/*
 * Gives the core tests a runtime driven by a hand-stepped clock and a way to see which callbacks
 * ran, and in what order. Probes append to a journal owned by the fixture; a test steps some
 * frames, then takes the journal, which empties it for the next check.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine::test {

// Writes "name:Callback" for every callback into a shared journal.
class Probe : public Behaviour {
 public:
  explicit Probe(std::vector<std::string>* journal, std::string name = {})
      : journal_(journal), name_(std::move(name)) {}
  // Looked up at each note, so an unnamed probe follows its object's current name; an own name
  // tells apart two probes on one object.
  std::string Label() const { return name_.empty() ? gameObject().Name() : name_; }

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGUI() override { Note("OnGUI"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(1)" : "Pause(0)"); }
  void OnApplicationFocus(bool focus) override { Note(focus ? "Focus(1)" : "Focus(0)"); }

 private:
  void Note(const char* what) { journal_->push_back(Label() + ":" + what); }
  std::vector<std::string>* journal_;
  std::string name_;
};

// A plain behaviour for routines and lookups.
class Plain : public Behaviour {};

class CoreTest : public testing::Test {
 protected:
  // The runtime owns the clock, and the raw pointer lets tests steer it. Members are initialised
  // in declaration order, so clock_ must stay declared before runtime.
  CoreTest() : clock_(new ManualClock(1.0 / 60.0)), runtime(std::unique_ptr<Clock>(clock_)) {}

  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }
  // The journal since the last call.
  std::vector<std::string> Take() { return std::exchange(journal, {}); }

  std::vector<std::string> journal;  // outlives the runtime, whose end still notes callbacks
  ManualClock* clock_;
  Runtime runtime;
};

}  // namespace engine::test
