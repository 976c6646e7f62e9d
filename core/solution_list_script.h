#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

// The holder of the play screen's solution list: its 29 entries, top to bottom. An entry object
// carries its text (on itself or its first child with one), its cover as the `hidder` of an
// ArrowsScript on it or below it, and optionally a child "Mark" text that repeats the entry's
// colour as a sign ("✓" green, "•" red) so the list reads without colour.
class SolutionListScript final : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> Solutions;

  // The entry's text, cover and mark; null when the entry or the part is missing.
  engine::ui::Text* EntryText(int index) const;
  engine::GameObject* EntryCover(int index) const;
  engine::ui::Text* EntryMark(int index) const;

 private:
  engine::GameObject* Entry(int index) const;
};
