#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

// Shows the label of the session's level (with its buttons object) and hides the others.
class LevelTextScript final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> baby;
  engine::Handle<engine::GameObject> student;
  engine::Handle<engine::GameObject> genius;
  engine::Handle<engine::GameObject> babyButtons;
  engine::Handle<engine::GameObject> studentButtons;
  engine::Handle<engine::GameObject> geniusButtons;

  // Shows the session's level again, after it changed.
  void Refresh();

 protected:
  void Start() override;
};
