#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/event.h"
#include "engine/ui/immediate_gui.h"

// A two-button dialog of the immediate-mode interface, 200 × 140 and centred on the screen as
// it was when the box was made.
class MessageBox final : public engine::Behaviour {
 public:
  MessageBox();

  std::string Title;
  std::string Message;
  std::string Button1Text;
  std::string Button2Text;

  engine::ui::GuiRect windowRect;
  bool showTwoButtons = false;
  engine::Event<MessageBox&> OnButton1Click;
  engine::Event<MessageBox&> OnButton2Click;

  void OpenYesNo() { showTwoButtons = true; }

 protected:
  void OnGUI() override;
};
