/*
 * Edits one line of UTF-8 text from event system callbacks and script calls. Changes to text_ go
 * through Assign, which checks, limits and stores the text, refreshes the visuals and raises
 * onValueChanged; edits then place the caret with MoveCaret. Focus begins in OnSelect and ends in
 * EndEdit, which raises the end events and gives up the selection.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/log.h"
#include "engine/ui/event_system.h"

namespace engine::ui {

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (EventSystem* events = EventSystem::Current()) {
    events->SetSelected(&gameObject());
  } else {
    // With no event system to call back, focus is taken directly.
    OnSelect();
  }
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  EndEdit(false);
}

void InputField::Submit() {
  if (focused_) {
    EndEdit(true);
  } else {
    RaiseEnd(true);
  }
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) EndEdit(false);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (!focused_) ActivateInputField();
}

void InputField::OnSelect() {
  if (!IsInteractable()) return;
  focused_ = true;
  MoveCaret(text_.size());
  UpdateVisuals();
}

void InputField::SetCaretPosition(std::size_t index) {
  index = std::min(index, text_.size());
  // On a code point's start: back to the one it falls in.
  while (index > 0 && index < text_.size() &&
         (static_cast<unsigned char>(text_[index]) & 0xC0) == 0x80) {
    // In the two-byte character C3 A9, index 1 holds the continuation byte A9, so the caret steps
    // back to 0.
    --index;
  }
  MoveCaret(index);
}

void InputField::MoveCaret(std::size_t index) {
  caret_ = index;
  // Restarting the blink keeps the caret visible right after a move or an edit.
  blinkStart_ = Time::Current().unscaledTime;
  ShowCaret();
}

void InputField::Update() {
  ShowCaret();
}

void InputField::ShowCaret() {
  Text* shown = textComponent.Get();
  if (shown == nullptr) return;
  bool on = focused_;
  if (on && caretBlinkRate > 0) {
    // With a rate of 1.06 the caret shows for the first 0.53 seconds of each cycle.
    double phase = std::fmod(Time::Current().unscaledTime - blinkStart_, caretBlinkRate);
    on = phase < caretBlinkRate / 2;
  }
  // Text::Populate draws a caret only for an index of 0 or more, so -1 hides it.
  shown->caretIndex = on ? static_cast<int>(caret_) : -1;
}

void InputField::OnDeselect() {
  if (focused_) EndEdit(false);
}

void InputField::OnTextInput(std::string_view typed) {
  if (!focused_) return;
  if (!base::IsValidUtf8(typed)) {
    Log::Warning("InputField: typed text refused: not valid UTF-8");
    return;
  }
  Insert(typed);
}

void InputField::Insert(std::string_view typed) {
  std::string kept;
  for (char c : typed) {
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative, and
    // non-ASCII characters would be dropped.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) kept.push_back(c);
  }
  // Trimmed before insertion, so the limit cuts the typed text and not the tail of the existing
  // text. With a limit of 10 and 8 present, "abc" adds "ab".
  if (characterLimit > 0) {
    std::size_t have = base::CountCodePoints(text_);
    // The comparison keeps the unsigned subtraction from wrapping when the text already exceeds
    // the limit.
    std::size_t room = have < characterLimit ? characterLimit - have : 0;
    kept.resize(base::TruncateCodePoints(kept, room).size());
  }
  if (kept.empty()) return;
  std::string next = text_;
  next.insert(caret_, kept);
  // Worked out before Assign, which moves caret_ to the end of the text.
  std::size_t caret = caret_ + kept.size();
  Assign(next, true);
  MoveCaret(caret);
}

void InputField::OnKeyDown(Key key) {
  if (!focused_) return;
  switch (key) {
    case Key::Backspace: {
      if (caret_ == 0) break;
      std::size_t from = base::PreviousCodePoint(text_, caret_);
      std::string next = text_;
      next.erase(from, caret_ - from);
      Assign(next, true);
      MoveCaret(from);
      break;
    }
    case Key::Delete: {
      if (caret_ >= text_.size()) break;
      std::size_t to = base::NextCodePoint(text_, caret_);
      std::string next = text_;
      next.erase(caret_, to - caret_);
      // Delete leaves the caret in place, but Assign moves it, so the index is saved and restored.
      std::size_t caret = caret_;
      Assign(next, true);
      MoveCaret(caret);
      break;
    }
    case Key::Left:
      MoveCaret(base::PreviousCodePoint(text_, caret_));
      break;
    case Key::Right:
      MoveCaret(base::NextCodePoint(text_, caret_));
      break;
    case Key::Home:
      MoveCaret(0);
      break;
    case Key::End:
      MoveCaret(text_.size());
      break;
    case Key::Enter:
      EndEdit(true);
      break;
    case Key::Escape:
      EndEdit(false);
      break;
    default:
      break;
  }
}

void InputField::Assign(std::string_view value, bool notify) {
  if (!base::IsValidUtf8(value)) {
    Log::Warning("InputField: text refused: not valid UTF-8");
    return;
  }
  std::string_view kept =
      characterLimit > 0 ? base::TruncateCodePoints(value, characterLimit) : value;
  // Compared after truncation, so a value that ends up the same raises no event and leaves the
  // caret alone.
  if (kept == text_) return;
  text_.assign(kept);
  // A text set from outside puts the caret at its end; an edit moves it itself afterwards.
  caret_ = text_.size();
  UpdateVisuals();
  if (notify) onValueChanged.Raise(text_);
}

void InputField::EndEdit(bool submit) {
  if (!focused_) return;
  // Cleared first, because SetSelected(nullptr) below comes back through OnDeselect; finding the
  // field unfocused, that call does not raise the end events again.
  focused_ = false;
  UpdateVisuals();
  RaiseEnd(submit);
  EventSystem* events = EventSystem::Current();
  // When the edit ends because another object was selected, Selected() is already that object and
  // is left as it is.
  if (events != nullptr && events->Selected() == &gameObject()) events->SetSelected(nullptr);
}

void InputField::RaiseEnd(bool submit) {
  // A copy: a listener may change the text.
  std::string ended = text_;
  onEndEdit.Raise(ended);
  if (submit) onSubmit.Raise(ended);
}

void InputField::UpdateVisuals() {
  if (Text* shown = textComponent.Get()) shown->SetText(text_);
  if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
  ShowCaret();
}

}  // namespace engine::ui
