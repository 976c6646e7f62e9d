#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

// Back and dialog buttons. The operations are button actions.
class BackToMainScript final : public engine::Behaviour {
 public:
  // BackToMain asks first, showing DialogBox, when set.
  bool showDialog = false;
  engine::Handle<engine::GameObject> DialogBox;

  void BackToSelect(bool skipRipple);
  // For the end of an advertisement: the flag and the click, no scene change.
  void BackToSelectAfterAds(bool skipRipple);
  void BackToMain();
  void ShowDialog();
  void HideDialog();
  void GoToRate() {}
};
