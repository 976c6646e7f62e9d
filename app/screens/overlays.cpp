#include "app/screens/overlays.h"

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "transitions/page_curl_book.h"

namespace screens {

using namespace notebook;

GameObject& MakeOverlay(GameObject& object, int order) {
  if (object.GetComponent<ui::RectTransform>() == nullptr) object.AddComponent<ui::RectTransform>();
  auto& canvas = object.AddComponent<ui::Canvas>();
  canvas.referenceResolution = PAGE_SIZE;
  canvas.sortingOrder = order;
  GameObject& area = GameObject::Create("Area", object.GetHandle());
  area.AddComponent<ui::RectTransform>().SetSizeDelta(PAGE_SIZE);
  return area;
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
  book.SetActive(false);
}

}  // namespace screens
