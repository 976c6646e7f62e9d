#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {

// A one-line text entry. A click focuses it (it becomes the event system's selected object);
// while focused, typed text is appended (control characters dropped, at most characterLimit
// code points when that is not 0), Backspace erases the last character, Enter ends the edit and
// submits, Escape ends it without submitting, and a press elsewhere ends it. Events:
// onValueChanged(text) on every change of the text except SetTextWithoutNotify; at the end of
// an edit onEndEdit(text), then, for Enter, onSubmit(text).
class InputField final : public Selectable,
                         public IPointerClickHandler,
                         public ISelectHandler,
                         public IKeyboardHandler {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onSubmit;
  // Shows the text; the placeholder shows while the text is empty.
  Handle<Text> textComponent;
  Handle<Graphic> placeholder;
  std::size_t characterLimit = 0;

  const std::string& text() const { return text_; }
  void SetText(std::string_view value) { Assign(value, true); }
  void SetTextWithoutNotify(std::string_view value) { Assign(value, false); }

  bool isFocused() const { return focused_; }
  // Focuses it: selects it in the current event system (or focuses it alone without one).
  void ActivateInputField();
  // Ends the edit (onEndEdit) when focused.
  void DeactivateInputField();
  // Ends the edit and submits, as Enter does; unfocused, it still raises onEndEdit and onSubmit
  // (scripts submit a field they filled with SetText).
  void Submit();

  void OnPointerClick(PointerEventData& event) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view typed) override;
  void OnKeyDown(Key key) override;

 protected:
  void Start() override { UpdateVisuals(); }
  // A field hidden while focused ends its edit.
  void OnDisable() override;

 private:
  void Assign(std::string_view value, bool notify);
  void EndEdit(bool submit);
  void RaiseEnd(bool submit);
  void UpdateVisuals();

  std::string text_;
  bool focused_ = false;
};

}  // namespace engine::ui
