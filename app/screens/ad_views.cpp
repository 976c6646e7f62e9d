/*
 * Draws the test advertising network's banner and interstitial in the notebook look, behind the
 * TestAdViews interface. Each method fills an object made by its caller with an overlay and
 * widgets. Nothing here destroys that object: the interstitial's two buttons just run the
 * callbacks passed in.
 */
#include <utility>

#include "app/screens/overlays.h"
#include "engine/ui/image.h"

namespace screens {

namespace {

using namespace notebook;

constexpr Color AD_PAPER = Color::Hex(0xFFF6D5);

// The test network's advertisements in the notebook look, plainly marked as test ads.
class NotebookAdViews final : public TestAdViews {
 public:
  void DressBanner(GameObject& banner, AdSize size, AdPosition position) override {
    GameObject& area = MakeOverlay(banner, ORDER_BANNER);
    float height = static_cast<float>(size.height);
    // Page y runs downwards, so a bottom banner 60 units high starts at PAGE_SIZE.y - 60. Its edge
    // line lies at the strip's top, while a top banner has it at height - 2, so the line faces the
    // page's content either way.
    float y = position == AdPosition::Top ? 0 : PAGE_SIZE.y - height;
    GameObject& strip = MakeRect("TestAdBanner", area, 0, y, PAGE_SIZE.x, height);
    auto& face = strip.AddComponent<ui::Image>();
    face.color = AD_PAPER;
    GameObject& edge =
        MakeRect("Edge", strip, 0, position == AdPosition::Top ? height - 2 : 0, PAGE_SIZE.x, 2);
    auto& line = edge.AddComponent<ui::Image>();
    line.color = INK.WithAlpha(0.35f);
    // The line is decoration and leaves the pointer to the strip beneath it.
    line.raycastTarget = false;
    MakeLabel("Label", strip, {20, 0, 140, height}, "Test ad", 24, FontFace::Display,
              TextAlign::MiddleLeft);
    MakeLabel("Detail", strip, {160, 0, 360, height}, "Banner · test advertising network", 16,
              FontFace::Plain, TextAlign::MiddleRight)
        .color = INK.WithAlpha(0.6f);
  }

  void DressInterstitial(GameObject& card, std::function<void()> close,
                         std::function<void()> click) override {
    GameObject& area = MakeOverlay(card, ORDER_INTERSTITIAL);
    auto& dim = card.AddComponent<ui::Image>();  // the whole screen, letterbox included
    dim.color = Color{0.1f, 0.1f, 0.15f, 0.75f};
    GameObject& sheet = MakeRect("TestAdCard", area, 40, 130, 460, 700);
    MakeCard(sheet, AD_PAPER, 0.05f, 4, 0.3f);
    MakeLabel("Title", sheet, {0, 70, 460, 90}, "Test ad", 64, FontFace::Display,
              TextAlign::MiddleCenter);
    MakeLabel("Detail", sheet, {30, 180, 400, 40}, "Interstitial · test advertising network", 20,
              FontFace::Plain, TextAlign::MiddleCenter)
        .color = INK.WithAlpha(0.7f);
    GameObject& art = MakeRect("Art", sheet, 130, 250, 200, 200);
    auto& star = art.AddComponent<ui::Image>();
    star.shape = ui::ImageShape::Star;
    star.color = YELLOW;
    star.raycastTarget = false;
    MakeLabel("Note", sheet, {30, 480, 400, 60}, "No real advertiser: this card tests the ads.", 18,
              FontFace::Plain, TextAlign::MiddleCenter)
        .color = INK.WithAlpha(0.7f);
    GameObject& link =
        MakeNoteButton("AdLink", sheet, {130, 570, 200, 64}, BLUE, -1, "Learn more", 24);
    OnClick(link, std::move(click));
    GameObject& shut = MakeRoundButton("CloseAd", sheet, {392, 14, 54, 54}, "✕", WHITE, 26);
    // Closing is wholly up to this callback; the button itself takes nothing down, so a callback
    // that does nothing leaves the card on screen.
    OnClick(shut, std::move(close));
  }
};

}  // namespace

// The class holds no state, so one shared instance can dress any number of advertisements.
std::shared_ptr<TestAdViews> MakeTestAdViews() {
  return std::make_shared<NotebookAdViews>();
}

}  // namespace screens
