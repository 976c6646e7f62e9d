#pragma once

#include <string>

#include "engine/core/behaviour.h"

// On its first frame, replaces the text widget of its own object by the text stored under
// `key` in the current language; a missing key (or no localization manager) keeps the designed
// text.
class LocalizedText final : public engine::Behaviour {
 public:
  std::string key;

  // Looks the text up again, for an object made before the language was chosen.
  void Apply();

 protected:
  void Start() override;
};
