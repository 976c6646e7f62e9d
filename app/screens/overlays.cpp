/*
 * Builds the layers that lie over the screens: the trophy toast and the page-turn book. Each has
 * its own canvas scaled to the page size, with a sorting order that decides what covers what.
 */
#include "app/screens/overlays.h"

#include "app/screens/fit_text.h"
#include "core/achievement_toast.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "shell/localized_text.h"
#include "transitions/page_curl_book.h"

namespace screens {

using namespace notebook;

// Turns an object into an overlay and returns its page-sized child, so callers place things in
// page coordinates. The canvas is added unconditionally, so call this once per object.
GameObject& MakeOverlay(GameObject& object, int order) {
  if (object.GetComponent<ui::RectTransform>() == nullptr) object.AddComponent<ui::RectTransform>();
  auto& canvas = object.AddComponent<ui::Canvas>();
  canvas.referenceResolution = PAGE_SIZE;
  canvas.sortingOrder = order;
  GameObject& area = GameObject::Create("Area", object.GetHandle());
  area.AddComponent<ui::RectTransform>().SetSizeDelta(PAGE_SIZE);
  return area;
}

void AddAchievementToast() {
  GameObject& holder = GameObject::Create("AchievementToast");
  // The toast has to outlive scene changes, since a trophy may be earned on one screen and shown
  // on the next.
  engine::DontDestroyOnLoad(holder);
  GameObject& area = MakeOverlay(holder, ORDER_ACHIEVEMENT);
  // Narrow enough for the play screen's gap beside the solution list, low enough for Main's
  // above the tallest banner.
  GameObject& card = MakeRect("AchievementCard", area, 100, -60, 340, 72);
  // From y -60 with a height of 72, only the card's lowest 12 units reach into the page area.
  MakeCard(card, Color::Hex(0xFFF1B8), 0.14f, 3, 0.22f).raycastTarget = false;
  card.GetComponent<ui::RectTransform>()->layout.rotation = 1;
  GameObject& star = MakeRect("Star", card, 14, 12, 48, 48);
  auto& shape = star.AddComponent<ui::Image>();
  shape.shape = ui::ImageShape::Star;
  shape.color = Color::Hex(0xF4B400);
  shape.raycastTarget = false;
  ui::Text& heading =
      MakeText("Heading", card, {74, 6, 254, 26}, "Trophy earned!", 19, "achievement_earned",
               engine::FontFace::Plain, engine::TextAlign::MiddleLeft);
  heading.color = INK.WithAlpha(0.7f);
  ui::Text& title = MakeText("AchievementTitle", card, {74, 30, 254, 36}, "", 27, {},
                             engine::FontFace::Display, engine::TextAlign::MiddleLeft);
  // Titles vary in length, so the text is fitted to its 254 units.
  title.gameObject().AddComponent<FitText>();
  auto& toast = holder.AddComponent<AchievementToast>();
  toast.card = card.GetHandle();
  toast.title = HandleOf(title);
  // The heading must carry a LocalizedText, as the component is dereferenced directly; keep its
  // key when changing the text.
  toast.heading = HandleOf(*heading.gameObject().GetComponent<LocalizedText>());
}

void AddPageTurn() {
  GameObject& holder = GameObject::Create("PageTurn");
  holder.AddComponent<ui::RectTransform>();
  auto& canvas = holder.AddComponent<ui::Canvas>();
  canvas.referenceResolution = PAGE_SIZE;
  canvas.sortingOrder = ORDER_PAGE_TURN;
  GameObject& book = GameObject::Create("Book", holder.GetHandle());
  book.AddComponent<ui::RectTransform>().SetSizeDelta(PAGE_SIZE);
  book.AddComponent<PageCurlBook>();
  // Only the book is switched off; its canvas holder stays active, ready for the book to be shown.
  book.SetActive(false);
}

}  // namespace screens
