#include "app/screens/fit_text.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace {

float Width(std::string_view text, float size, engine::FontFace face) {
  return engine::ui::TextMetrics::Measure(text, size, face).x;
}

float LinesHeight(const std::string& text, float size, engine::FontFace face) {
  auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
  return lines * engine::ui::TextMetrics::Measure("Ag", size, face).y;
}

}  // namespace

void FitText::Start() {
  if (auto* text = gameObject().GetComponent<engine::ui::Text>()) designed_ = text->fontSize;
}

void FitText::LateUpdate() {
  auto* text = gameObject().GetComponent<engine::ui::Text>();
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (text == nullptr || rect == nullptr || designed_ <= 0) return;
  float scale = engine::ui::Text::Scale();
  bool rescaled = scale != scale_;
  if (text->text == produced_ && !rescaled) return;
  if (text->text != produced_) source_ = text->text;
  text->text = source_;
  scale_ = scale;
  // Measured at the size drawn; the sizes set stay in page units, which the scale multiplies.
  float room = rect->rect().width * 0.96f / scale;
  if (wrap) {
    // At a larger scale the words take the largest size whose lines fit the box's height, but
    // never less than the designed one, which the screen was laid out for.
    float largest = designed_ * scale;
    float smallest = std::min(designed_, largest);
    float size = largest;
    std::string wrapped = Wrapped(source_, room * scale, size);
    while (size > smallest && LinesHeight(wrapped, size, text->face) > rect->rect().height) {
      size = std::max(size * 0.95f, smallest);
      wrapped = Wrapped(source_, room * scale, size);
    }
    text->text = std::move(wrapped);
    text->fontSize = size / scale;
  } else {
    float width = Width(text->text, designed_, text->face);
    float size = width > room && width > 0 ? designed_ * room / width : designed_;
    std::size_t equal = text->text.find('=');
    if (size < floorSize && equal != std::string::npos && equal > 0 &&
        text->text.find('\n') == std::string::npos) {
      text->text.insert(equal, "\n");
      float longest = std::max(Width(text->text.substr(0, equal), designed_, text->face),
                               Width(text->text.substr(equal + 1), designed_, text->face));
      size = longest > room ? designed_ * room / longest : designed_;
      // Two lines share the rect's height.
      size = std::min(size, rect->rect().height * 0.42f / scale);
    }
    text->fontSize = std::max(size, floorSize);
  }
  produced_ = text->text;
}

// Greedy: as many words on a line as fit; a word longer than a line gets a line of its own.
std::string FitText::Wrapped(const std::string& source, float width, float size) const {
  const auto* text = gameObject().GetComponent<engine::ui::Text>();
  std::string out;
  std::string line;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t end = source.find_first_of(" \n", start);
    if (end == std::string::npos) end = source.size();
    std::string word = source.substr(start, end - start);
    std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && Width(candidate, size, text->face) > width) {
      out += line + "\n";
      line = word;
    } else {
      line = candidate;
    }
    if (end < source.size() && source[end] == '\n') {
      out += line + "\n";
      line.clear();
    }
    start = end + 1;
  }
  return out + line;
}
