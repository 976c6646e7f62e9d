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
// while focused, a blinking caret shows the insertion point (at the end when focused), typed
// text goes in there (control characters dropped, at most characterLimit code points when that
// is not 0), Backspace and Delete erase the character before and after it, Left, Right, Home
// and End move it, Enter ends the edit and submits, Escape ends it without submitting, and a
// press elsewhere ends it. Events:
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
  // The insertion point: a byte index of text(), on a code point's start.
  std::size_t caretPosition() const { return caret_; }
  void SetCaretPosition(std::size_t index);
  // Seconds of one blink (shown for half of it); 0: always shown.
  float caretBlinkRate = 1.06f;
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
  void Update() override;
  // A field hidden while focused ends its edit.
  void OnDisable() override;

 private:
  void Assign(std::string_view value, bool notify);
  void EndEdit(bool submit);
  void RaiseEnd(bool submit);
  void UpdateVisuals();
  void Insert(std::string_view typed);
  void MoveCaret(std::size_t index);
  void ShowCaret();

  std::string text_;
  std::size_t caret_ = 0;
  double blinkStart_ = 0;  // unscaled time of the last edit or move: the caret shows from then
  bool focused_ = false;
};

}  // namespace engine::ui
