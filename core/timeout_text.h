#pragma once

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/texture.h"

// The result picture: time-out, win or loss, shown on the object's own image. A picture drawn
// by code instead of a sprite can be given as an object (`...Object`): showing one shows it and
// hides the other two.
class TimeoutText final : public engine::Behaviour {
 public:
  std::shared_ptr<const engine::Sprite> timeOut;
  std::shared_ptr<const engine::Sprite> won;
  std::shared_ptr<const engine::Sprite> lost;
  engine::Handle<engine::GameObject> timeOutObject;
  engine::Handle<engine::GameObject> wonObject;
  engine::Handle<engine::GameObject> lostObject;
  engine::Handle<engine::GameObject> winStuff;
  engine::Handle<engine::GameObject> lostStuff;
  engine::Handle<engine::GameObject> confetti;

  void Timeout();
  // Also shows the confetti a second later.
  void Win();
  void Lost();

 private:
  enum class Picture { TimeOut, Won, Lost };
  void ShowPicture(Picture picture);
};
