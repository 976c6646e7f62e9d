#include "shell/localized_text.h"

#include "engine/core/game_object.h"
#include "engine/log.h"
#include "engine/ui/text.h"
#include "shell/localization_manager.h"

void LocalizedText::Start() {
  Apply();
}

void LocalizedText::Apply() {
  auto* text = gameObject().GetComponent<engine::ui::Text>();
  LocalizationManager* manager = LocalizationManager::instance();
  if (text == nullptr || manager == nullptr) return;
  std::string value;
  try {
    if (manager->GetLocalizedValue(key, value)) text->SetText(value);
  } catch (const std::exception& error) {
    // The first lookup may load a faulty language file: the designed text stays.
    engine::Log::Exception(error);
  }
}
