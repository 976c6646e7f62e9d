/*
 * Holds a tile's token and flags and derives its appearance from them. The setters for the token
 * and the taken state store their value first and then call UpdateLook, the one place that sets
 * the colour, shadow, label and mark. A tap passes through SetIsTaken(true), which tells the
 * listeners; the silent pair changes the flag without telling them.
 */
#include "core/post_it.h"

#include "core/rules/common.h"
#include "engine/core/game_object.h"
#include "engine/ui/animator.h"

namespace {

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* live = object.Get()) live->SetActive(shown);
}

}  // namespace

void PostIt::SetValueNumeric(int value) {
  valueNumeric_ = value;
  valueString_ = Common::ConvertItem(value);
  if (engine::ui::Text* label = text.Get()) label->SetText(Common::DisplayItem(value));
  UpdateLook();
}

void PostIt::SetIsEnabled(bool value) {
  isEnabled_ = value;
  gameObject().SetActive(value);
}

void PostIt::SetIsTaken(bool value) {
  if (isLocked_) return;
  isTaken_ = value;
  // A repeated true raises the event again; only the tap overload checks for a tile already taken.
  if (value) OnTaken.Raise(valueNumeric_);
  UpdateLook();
}

void PostIt::SetIsTaken() {
  if (!isTaken_) SetIsTaken(true);
  engine::AudioSource* source = audioSource.Get();
  if (source != nullptr && ItemTaken) source->PlayOneShot(ItemTaken);
}

void PostIt::ResetIsTakenSilent() {
  isTaken_ = false;
  UpdateLook();
}

void PostIt::SetIsTakenSilent() {
  isTaken_ = true;
  UpdateLook();
}

void PostIt::SetIndexOfSprite(int index) {
  indexOfSprite_ = index;
  engine::ui::Image* face = image.Get();
  // An index outside the set is still stored, but the face keeps its current sprite.
  if (face != nullptr && index >= 0 && index < static_cast<int>(sprites.size())) {
    face->sprite = sprites[static_cast<std::size_t>(index)];
  }
}

void PostIt::Highlight() {
  Show(hint, true);
  engine::GameObject* light = hint.Get();
  auto* animator = light != nullptr ? light->GetComponent<engine::ui::Animator>() : nullptr;
  if (animator != nullptr && animator->HasState(HINT_STATE)) animator->Play(HINT_STATE);
}

void PostIt::ClearHighlight() {
  Show(hint, false);
}

void PostIt::UpdateLook() {
  if (engine::ui::Image* face = image.Get()) {
    // Operators are negative tokens and numbers start at 0, so the sign picks the colour. The
    // alpha set in either colour is overridden with 1.
    engine::Color untaken = valueNumeric_ < 0 ? operatorFace : numberFace;
    face->color = isTaken_ ? engine::Color{1, 1, 1, 0.25f} : untaken.WithAlpha(1);
  }
  if (engine::ui::Graphic* drop = shadow.Get()) drop->SetEnabled(!isTaken_);
  if (engine::ui::Text* label = text.Get()) label->SetEnabled(!isTaken_);
  Show(mark, isTaken_);
  // Every refresh puts the hint out, so Highlight has to come after any change of token or taken
  // state.
  Show(hint, false);
}
