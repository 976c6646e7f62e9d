#include "shell/localized_text.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "shell/localization_manager.h"

void LocalizedText::Start() {
  auto* text = gameObject().GetComponent<engine::ui::Text>();
  LocalizationManager* manager = LocalizationManager::instance();
  if (text == nullptr || manager == nullptr) return;
  std::string value;
  if (manager->GetLocalizedValue(key, value)) text->SetText(value);
}
