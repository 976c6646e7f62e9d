#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// A number tile of the play screen: shows one token of the game and is taken by a tap, which
// hands the token to the screen. Wire the tile's button to SetIsTaken().
class PostIt final : public engine::Behaviour {
 public:
  // The tile's face, its shadow and its label; each may be unset.
  engine::Handle<engine::ui::Image> image;
  engine::Handle<engine::ui::Graphic> shadow;
  engine::Handle<engine::ui::Text> text;
  // Shown while the tile is taken (a dashed outline, say), so a taken tile differs by shape and
  // not by colour alone.
  engine::Handle<engine::GameObject> mark;
  // Shown by Highlight until the tile is next taken or released (the hint's light).
  engine::Handle<engine::GameObject> hint;
  // The face colours of an untaken tile, by kind of token; white keeps a sprite's own colours.
  engine::Color numberFace{1, 1, 1, 1};
  engine::Color operatorFace{1, 1, 1, 1};
  // The tap sound.
  engine::Handle<engine::AudioSource> audioSource;
  engine::AudioClipRef ItemTaken;
  // A set of faces; SetIndexOfSprite puts one on the image.
  std::vector<std::shared_ptr<const engine::Sprite>> sprites;

  // Raised when a tap takes the tile; the argument is the tile's token.
  engine::Event<int> OnTaken;

  int valueNumeric() const { return valueNumeric_; }
  // Stores the token, its text (":" for division) and shows its sign (× and ÷ drawn).
  void SetValueNumeric(int value);
  const std::string& valueString() const { return valueString_; }

  bool isEnabled() const { return isEnabled_; }
  // A disabled tile takes no part in the game and is hidden.
  void SetIsEnabled(bool value);
  bool isLocked() const { return isLocked_; }
  void SetIsLocked(bool value) { isLocked_ = value; }
  bool isTaken() const { return isTaken_; }
  // Nothing at all on a locked tile. Otherwise stores the flag, raises OnTaken when it is set,
  // then updates the look from the flag as the handlers leave it.
  void SetIsTaken(bool value);

  // The tap: takes an untaken tile, then plays the tap sound in every case.
  void SetIsTaken();
  // Release and take without event, regardless of the lock.
  void ResetIsTakenSilent();
  void SetIsTakenSilent();

  int indexOfSprite() const { return indexOfSprite_; }
  void SetIndexOfSprite(int index);

  // The looped state of the hint's animator that Highlight plays, when it has one.
  static constexpr const char* HINT_STATE = "Glow";
  // Lights the tile (shows `hint`, playing its HINT_STATE) until its look next changes.
  void Highlight();
  void ClearHighlight();

 private:
  void UpdateLook();

  int valueNumeric_ = 0;
  std::string valueString_ = "0";
  bool isEnabled_ = true;
  bool isLocked_ = false;
  bool isTaken_ = false;
  int indexOfSprite_ = 0;
};
