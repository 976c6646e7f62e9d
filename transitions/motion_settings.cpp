/*
 * Combines a flag held in memory with the stored preference, and logs preference errors instead of
 * passing them on.
 */
#include "transitions/motion_settings.h"

#include <exception>

#include "engine/log.h"
#include "engine/platform/preferences.h"

namespace {
bool forced = false;
}  // namespace

bool MotionSettings::Reduced() {
  if (forced) return true;
  try {
    return engine::Preferences::Shared().GetInt(KEY, 0) != 0;
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Reduce motion can't be read: ") + error.what());
    // An unreadable choice counts as full motion.
    return false;
  }
}

// While the force is on, the choice is stored but Reduced still answers true.
void MotionSettings::SetReduced(bool reduced) {
  try {
    engine::Preferences::Shared().SetInt(KEY, reduced ? 1 : 0);
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Reduce motion can't be stored: ") + error.what());
  }
}

void MotionSettings::ForceForThisRun(bool value) {
  forced = value;
}
