#include "app/screens/fit_text.h"

#include <algorithm>

#include "engine/backend/host.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

void FitText::Start() {
  if (auto* text = gameObject().GetComponent<engine::ui::Text>()) designed_ = text->fontSize;
}

void FitText::LateUpdate() {
  auto* text = gameObject().GetComponent<engine::ui::Text>();
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  engine::AppHost* host = engine::AppHost::Current();
  if (text == nullptr || rect == nullptr || host == nullptr || designed_ <= 0) return;
  if (text->text == measured_) return;
  measured_ = text->text;
  engine::Renderer* renderer = host->GetRenderer();
  if (renderer == nullptr) return;
  float width = renderer->MeasureText(text->text, designed_, text->face).x;
  float room = rect->rect().width * 0.96f;
  text->fontSize =
      width > room && width > 0 ? std::max(designed_ * room / width, 10.0f) : designed_;
}
