#pragma once

#include <string_view>

#include "engine/core/behaviour.h"

// Shows the installed build's version code on the text widget of its own object.
class UIVersion final : public engine::Behaviour {
 public:
  // The version code: on the desktop, the app version "major.minor.patch" as
  // major * 10000 + minor * 100 + patch (0.1.0 is 100). Throws std::runtime_error when the
  // version is not of that form.
  static int GetVersionCode();
  static int VersionCodeOf(std::string_view version);

 protected:
  void Start() override;
};
