#include "engine/ui/input_field.h"

#include "engine/core/game_object.h"
#include "engine/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/utf8.h"

namespace engine::ui {

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (EventSystem* events = EventSystem::Current()) {
    events->SetSelected(&gameObject());
  } else {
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
  UpdateVisuals();
}

void InputField::OnDeselect() {
  if (focused_) EndEdit(false);
}

void InputField::OnTextInput(std::string_view typed) {
  if (!focused_) return;
  if (!IsValidUtf8(typed)) {
    Log::Warning("InputField: typed text refused: not valid UTF-8");
    return;
  }
  std::string next = text_;
  for (char c : typed) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) next.push_back(c);
  }
  if (characterLimit > 0) next.resize(FirstCodePoints(next, characterLimit).size());
  if (next != text_) Assign(next, true);
}

void InputField::OnKeyDown(Key key) {
  if (!focused_) return;
  switch (key) {
    case Key::Backspace: {
      std::string next = text_;
      if (EraseLastCodePoint(next)) Assign(next, true);
      break;
    }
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
  if (!IsValidUtf8(value)) {
    Log::Warning("InputField: text refused: not valid UTF-8");
    return;
  }
  std::string_view kept = characterLimit > 0 ? FirstCodePoints(value, characterLimit) : value;
  if (kept == text_) return;
  text_.assign(kept);
  UpdateVisuals();
  if (notify) onValueChanged.Raise(text_);
}

void InputField::EndEdit(bool submit) {
  if (!focused_) return;
  focused_ = false;
  UpdateVisuals();
  RaiseEnd(submit);
  EventSystem* events = EventSystem::Current();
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
}

}  // namespace engine::ui
