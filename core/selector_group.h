#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"

class Selector;

// Keeps one selector of `buttons` selected: selecting one deselects the others.
class SelectorGroup final : public engine::Behaviour {
 public:
  // Objects that carry a Selector.
  std::vector<engine::Handle<engine::GameObject>> buttons;

 protected:
  void Start() override;

 private:
  void OnSelected(const Selector& chosen);

  std::vector<engine::Subscription> subscriptions_;
};
