#pragma once

#include <string_view>

#include "engine/backend/host.h"
#include "engine/core/scene_manager.h"

namespace engine::demo {

inline constexpr std::string_view DEMO_SCENE = "Demo";

// Registers the demo page: a click counter button with a sound, a sound toggle, a name field,
// a scroll list of 30 rows, a pulsing star and a button that opens the two-button dialog. Object
// names (for scripts): ClickButton, ClickCount, SoundToggle, ToggleState, NameField, Submitted,
// List, ListPosition, Star, DialogButton, DialogResult, LastKey, Status, Language.
int RegisterDemoScene(SceneManager& scenes);

// The demo's window or frame: its title, a 540 × 960 portrait page, its paper colours and fonts.
HostOptions DemoHostOptions();

}  // namespace engine::demo
