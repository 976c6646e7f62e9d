/*
 * Checks that drawing only the changed parts of a frame gives the same pixels as drawing all of
 * it, and that a frame of another shape than its reference gets bands at the sides. The fixture
 * builds a canvas on a headless host; tests change notes on it, step the runtime and ask the
 * renderer what it redrew. InvalidateFrame makes the next step draw everything, which serves both
 * as the reference picture and as a fresh start for the next change.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/backend/host.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// A small headless frame with a few notes; each change is drawn incrementally, then compared
// with a whole redraw of the same state.
class RedrawTest : public testing::Test {
 protected:
  // The cast leaves `renderer` null if the host draws with another kind of renderer, so a test has
  // to check it before use.
  RedrawTest() : host(MakeHost()), runtime(host->MakeClock()) {
    runtime.SetFrameHost(host.get());
    renderer = dynamic_cast<SdlRenderer*>(host->GetRenderer());
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Canvas>();
    canvas = &root;
  }

  static std::unique_ptr<AppHost> MakeHost() {
    HostOptions options;
    options.width = 240;
    options.height = 160;
    options.clearColor = Color::Hex(0xFBF8EF);
    return MakeHeadlessHost(options);
  }

  // Tilt and shadow make a note draw outside its 60 × 50 rect, so redrawing the bare rect would
  // leave stale pixels behind when the note moves or goes.
  GameObject& Note(const std::string& name, Vec2 at, float tilt, const std::string& label) {
    GameObject& note = GameObject::Create(name, canvas->GetHandle());
    note.AddComponent<ui::RectTransform>().SetAnchoredPosition(at).SetSizeDelta({60, 50});
    note.GetComponent<ui::RectTransform>()->layout.rotation = tilt;
    auto& image = note.AddComponent<ui::Image>();
    image.shape = ui::ImageShape::RoundedRect;
    image.color = Color::Hex(0xFFE66D);
    image.shadowOffset = {3, -4};
    GameObject& text = GameObject::Create("Label", note.GetHandle());
    text.AddComponent<ui::RectTransform>().Stretch();
    text.AddComponent<ui::Text>().SetText(label);
    return note;
  }

  // The frame as drawn incrementally equals the same frame drawn whole.
  void ExpectSameAsWhole(const char* what) {
    // The first step draws the pending change incrementally, the second draws the whole frame.
    // Both must show the same state: anything that takes effect between them would count as a
    // drawing error.
    runtime.Step();
    Image incremental = renderer->ReadPixels(0, 0, 240, 160);
    renderer->InvalidateFrame();
    runtime.Step();
    Image whole = renderer->ReadPixels(0, 0, 240, 160);
    EXPECT_TRUE(incremental.Bytes() == whole.Bytes()) << what;
  }

  // Declared before `runtime` because members are initialised in this order and the runtime's
  // clock is made by the host.
  std::unique_ptr<AppHost> host;
  Runtime runtime;
  SdlRenderer* renderer = nullptr;
  GameObject* canvas = nullptr;
};

TEST_F(RedrawTest, OnlyWhatChangedIsRedrawnAndTheFrameIsTheSame) {
  ASSERT_NE(renderer, nullptr);
  GameObject& a = Note("A", {-70, 20}, -4, "12");
  GameObject& b = Note("B", {0, -30}, 3, "+");
  GameObject& c = Note("C", {70, 20}, 0, "7");
  runtime.Step();
  EXPECT_EQ(renderer->LastChange(), FrameDiff::Change::Everything) << "the first frame";
  runtime.Step();
  EXPECT_EQ(renderer->LastChange(), FrameDiff::Change::None) << "nothing changed";

  a.GetComponentInChildren<ui::Text>()->SetText("1234");  // a label overflowing its note
  runtime.Step();
  EXPECT_EQ(renderer->LastChange(), FrameDiff::Change::Region);
  ASSERT_EQ(renderer->LastRegions().size(), 1u);
  // Narrower than the 240-pixel frame, so the region is a real part of it and not a full-width
  // redraw.
  EXPECT_LT(renderer->LastRegions()[0].width, 200);
  renderer->InvalidateFrame();
  runtime.Step();

  // The label shrinks from "1234" to "9", so what the longer text drew beyond the note has to be
  // cleared as well.
  a.GetComponentInChildren<ui::Text>()->SetText("9");
  ExpectSameAsWhole("a label changed");
  // The note's old place and its new one both need redrawing, along with what overlaps them.
  b.GetComponent<ui::RectTransform>()->SetAnchoredPosition({10, -40});
  ExpectSameAsWhole("a note moved under another");
  b.GetComponent<ui::Image>()->color = Color::Hex(0xA0C4FF);
  ExpectSameAsWhole("a colour changed");
  // The notes sit at x -70 and 70 and are 60 wide, which leaves about 80 units between them, so
  // their changes stay two regions and are not merged into one.
  a.GetComponentInChildren<ui::Text>()->SetText("3");  // two changes far apart
  c.GetComponentInChildren<ui::Text>()->SetText("8");
  runtime.Step();
  EXPECT_EQ(renderer->LastRegions().size(), 2u);
  renderer->InvalidateFrame();
  runtime.Step();
  a.GetComponentInChildren<ui::Text>()->SetText("4");
  c.GetComponentInChildren<ui::Text>()->SetText("5");
  ExpectSameAsWhole("two labels changed");
  Destroy(a);
  runtime.Step();  // gone at the end of this frame: drawn without it on the next
  ExpectSameAsWhole("a note went");
  Note("D", {-60, -40}, 8, "=");
  ExpectSameAsWhole("a note came");
}

TEST(Letterbox, AWideFrameShowsDarkerBandsBesideAPortraitReference) {
  HostOptions options;
  options.width = 400;
  options.height = 200;
  options.clearColor = Color::Hex(0xFFFFFF);
  options.referenceSize = {540, 960};  // fits as 112.5 × 200, centred
  options.letterboxColor = Color::Hex(0x202020);
  std::unique_ptr<AppHost> host = MakeHeadlessHost(options);
  Runtime runtime(host->MakeClock());
  runtime.SetFrameHost(host.get());
  runtime.Step();
  Image frame = host->GetRenderer()->ReadPixels(0, 0, 400, 200);
  Image::Pixel band{0x20, 0x20, 0x20, 0xFF}, page{0xFF, 0xFF, 0xFF, 0xFF};
  // The scale is the smaller of 400/540 and 200/960, so height decides. The page runs from (400 -
  // 112.5) / 2 = 143.75 to 256.25; the samples skip columns 143 and 256, which it covers only in
  // part.
  for (int x : {0, 140, 258, 399}) EXPECT_EQ(frame.GetPixel(x, 100), band) << x;
  for (int x : {145, 200, 254}) EXPECT_EQ(frame.GetPixel(x, 100), page) << x;
}

}  // namespace
}  // namespace engine
