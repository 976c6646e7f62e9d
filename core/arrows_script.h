#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

// On a solution list entry: `hidder` is the entry's cover, hidden when the list first shows.
class ArrowsScript final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> hidder;

 protected:
  void Start() override;
};
