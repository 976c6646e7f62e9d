/*
 * Finds the parts of a solution list's entries and glides a scroll view. The three lookups start
 * from Entry, which answers an index out of range with null, and they pass a null on, so callers
 * can ask for any index but must check the result. ScrollTo sets the target, and Update moves the
 * view from lastValue towards it frame by frame.
 */
#include <algorithm>

#include "core/arrows_script.h"
#include "core/scroll_view_smoothed.h"
#include "core/solution_list_script.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/log.h"
#include "engine/ui/scroll_rect.h"

engine::GameObject* SolutionListScript::Entry(int index) const {
  if (index < 0 || index >= static_cast<int>(Solutions.size())) return nullptr;
  return Solutions[static_cast<std::size_t>(index)].Get();
}

engine::ui::Text* SolutionListScript::EntryText(int index) const {
  engine::GameObject* entry = Entry(index);
  return entry != nullptr ? entry->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
}

engine::GameObject* SolutionListScript::EntryCover(int index) const {
  engine::GameObject* entry = Entry(index);
  auto* arrows = entry != nullptr ? entry->GetComponentInChildren<ArrowsScript>(true) : nullptr;
  return arrows != nullptr ? arrows->hidder.Get() : nullptr;
}

engine::ui::Text* SolutionListScript::EntryMark(int index) const {
  engine::GameObject* entry = Entry(index);
  engine::GameObject* mark = entry != nullptr ? entry->FindChild("Mark") : nullptr;
  return mark != nullptr ? mark->GetComponent<engine::ui::Text>() : nullptr;
}

void ScrollViewSmoothed::ScrollTo(int value) {
  scroll = true;
  // With shiftValue 28, a value of 7 aims at 0.25.
  finalValue = static_cast<float>(value) / static_cast<float>(shiftValue);
  if (forcedScroll > 0) finalValue = forcedScroll;
}

void ScrollViewSmoothed::Update() {
  if (!scroll) return;
  timePassed += engine::Time::Current().deltaTime;
  // Clamped to 0..1 so a late frame can't overshoot: half a second into a 1-second glide from 0.2
  // to 0.6 gives 0.4.
  float progress = std::min(1.0f, std::max(0.0f, timePassed / scrollDuration));
  currentValue = lastValue + (finalValue - lastValue) * progress;
  // A target below lastValue meets this in the first frame, which is why a scroll down jumps; a
  // climb meets it as progress reaches 1.
  if (currentValue >= finalValue) {
    scroll = false;
    // The place reached becomes the start of the next glide.
    currentValue = lastValue = finalValue;
    timePassed = 0;
  }
  if (auto* view = gameObject().GetComponent<engine::ui::ScrollRect>()) {
    view->SetVerticalNormalizedPosition(currentValue);
  } else {
    engine::Log::Warning("ScrollViewSmoothed: the object has no scroll view to move");
  }
}
