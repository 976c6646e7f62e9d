#include "shell/startup_manager.h"

#include "engine/log.h"
#include "shell/localization_manager.h"

void StartupManager::Start() {
  LocalizationManager* manager = LocalizationManager::instance();
  if (manager == nullptr) return;
  try {
    manager->LoadLocalizedText(LocalizationManager::DeviceLanguageFileName());
  } catch (const std::exception& error) {
    // A faulty language file leaves the texts read before the fault; the game goes on.
    engine::Log::Exception(error);
  }
}
