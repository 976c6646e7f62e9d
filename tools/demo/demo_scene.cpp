/*
 * Builds the demo page out of notebook widgets and connects them to a DemoController. Build makes
 * the page and the controller first, then each helper adds one part of the page and stores handles
 * to its widgets in the controller's fields. The helpers therefore need a live controller, but not
 * one another. RegisterDemoScene passes Build to the scene manager, and DemoHostOptions sizes the
 * window to the page.
 */
#include "tools/demo/demo_scene.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/platform/application.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "shell/notebook.h"
#include "tools/demo/demo_controller.h"

namespace engine::demo {

namespace {

using namespace notebook;

// The row count and height also set the height of the scrolled content, so the scroll range
// follows a change to either.
constexpr int LIST_ROWS = 30;
constexpr float ROW_HEIGHT = 40;
constexpr Color WHITE{1, 1, 1, 1};

// T is normally deduced from the argument. Naming it, as in HandleOf<ui::Graphic>(boxFace), gives
// a handle to the base type that the widget fields take. The word template is needed because the
// component's type depends on T; without it the < would be read as less-than.
template <class T>
Handle<T> HandleOf(T& component) {
  return component.template HandleAs<T>();
}

// Without a shadow the image keeps its default shadow fields. The image is returned so that
// callers can go on to set the corner radius.
ui::Image& AddFace(GameObject& object, Color color, bool shadow) {
  auto& image = object.AddComponent<ui::Image>();
  image.shape = ui::ImageShape::RoundedRect;
  image.color = color;
  if (shadow) {
    image.shadowOffset = {3, -4};
    image.shadowColor = Color{0, 0, 0, 0.15f};
  }
  return image;
}

void BuildStar(GameObject& page) {
  GameObject& star = MakeRect("Star", page, 440, 22, 78, 78);
  auto& image = star.AddComponent<ui::Image>();
  image.shape = ui::ImageShape::Star;
  image.color = YELLOW;
  image.raycastTarget = false;
  ui::AnimationClip pulse;
  // Scale and rotation both end on the value they start from, at the same time of 1.2, so a repeat
  // joins without a jump: scale runs 1, 1.18, 1 while rotation runs -6, 6, -6.
  pulse.AddScale("", {{0, 1}, {0.6f, 1.18f}, {1.2f, 1}});
  pulse.Add("", ui::AnimatedProperty::Rotation, {{0, -6}, {0.6f, 6}, {1.2f, -6}});
  auto& animator = star.AddComponent<ui::Animator>();
  // The name must match defaultState below.
  animator.AddState("Pulse", pulse, true);
  animator.defaultState = "Pulse";
}

void BuildToggle(GameObject& page, DemoController& controller) {
  GameObject& row = MakeRect("SoundToggle", page, 60, 256, 250, 56);
  GameObject& box = MakeRect("Box", row, 0, 4, 48, 48);
  ui::Image& boxFace = AddFace(box, WHITE, true);
  // The mark sits centred in its box: 9 + 30 + 9 = 48.
  GameObject& check = MakeRect("Check", box, 9, 9, 30, 30);
  ui::Image& mark = AddFace(check, GREEN, false);
  // The mark lies over the box, so it is kept from taking hits meant for the toggle.
  mark.raycastTarget = false;
  MakeLabel("Label", row, {64, 0, 186, 56}, "Sound on tap", 26);
  auto& toggle = row.AddComponent<ui::Toggle>();
  toggle.targetGraphic = HandleOf<ui::Graphic>(boxFace);
  toggle.graphic = HandleOf<ui::Graphic>(mark);
  // Sets the starting state without raising onValueChanged; the controller reads isOn in its Start
  // to fill the label.
  toggle.SetIsOnWithoutNotify(true);
  controller.soundToggle = HandleOf(toggle);
  controller.toggleState = HandleOf(MakeLabel("ToggleState", page, {330, 256, 190, 56}, "", 26));
}

void BuildField(GameObject& page, DemoController& controller) {
  MakeLabel("NameLabel", page, {60, 334, 300, 30}, "Your name", 20, FontFace::Plain);
  GameObject& object = MakeRect("NameField", page, 60, 366, 300, 56);
  AddFace(object, WHITE.WithAlpha(0.85f), true).cornerRadius = 0.12f;
  GameObject& underline = MakeRect("Underline", object, 12, 44, 276, 2);
  auto& line = underline.AddComponent<ui::Image>();
  line.color = INK.WithAlpha(0.5f);
  line.raycastTarget = false;
  // The typed text and the hint share one rectangle, so the hint stands where the name will
  // appear.
  ui::Text& text = MakeLabel("Text", object, {14, 0, 272, 52}, "", 28);
  ui::Text& hint =
      MakeLabel("Placeholder", object, {14, 0, 272, 52}, "Type a name", 22, FontFace::Plain);
  hint.color = INK.WithAlpha(0.4f);
  auto& field = object.AddComponent<ui::InputField>();
  field.textComponent = HandleOf(text);
  field.placeholder = HandleOf<ui::Graphic>(hint);
  field.characterLimit = 24;
  controller.nameField = HandleOf(field);
  // Starts with the same text the controller shows for an empty name.
  controller.submitted =
      HandleOf(MakeLabel("Submitted", page, {60, 430, 440, 36}, "Submitted: -", 26));
}

void BuildList(GameObject& page, DemoController& controller) {
  GameObject& list = MakeRect("List", page, 60, 486, 300, 300);
  AddFace(list, WHITE.WithAlpha(0.7f), true).cornerRadius = 0.03f;
  // Clips the rows to the list's 300 units; the content below is four times as tall.
  list.AddComponent<ui::RectMask2D>();
  GameObject& content = GameObject::Create("Content", list.GetHandle());
  auto& contentRect = content.AddComponent<ui::RectTransform>();
  // Anchored along the list's top edge with the pivot at its own top, so the first row shows at
  // the start. The width follows the list, and the height is 30 * 40 = 1200, which leaves 900
  // units to scroll.
  contentRect.SetAnchors({0, 1}, {1, 1})
      .SetPivot({0.5f, 1})
      .SetSizeDelta({0, LIST_ROWS * ROW_HEIGHT});
  for (int i = 0; i < LIST_ROWS; ++i) {
    std::string name = "Row " + std::to_string(i + 1);
    // Rows are placed from the top of the content: the last, i = 29, starts at 1160 and ends at
    // 1200, exactly the content's height. Names count from 1.
    GameObject& row = MakeRect(name, content, 0, i * ROW_HEIGHT, 300, ROW_HEIGHT);
    MakeLabel("Text", row, {18, 0, 270, ROW_HEIGHT}, name, 24);
    // 1.5 units, so the rule keeps at least a pixel on a window scaled down.
    GameObject& rule = MakeRect("Rule", row, 0, ROW_HEIGHT - 1.5f, 300, 1.5f);
    auto& ruleImage = rule.AddComponent<ui::Image>();
    ruleImage.color = BLUE;
    ruleImage.raycastTarget = false;
  }
  auto& scroll = list.AddComponent<ui::ScrollRect>();
  scroll.content = HandleOf(contentRect);
  controller.list = HandleOf(scroll);
  controller.listPosition =
      HandleOf(MakeLabel("ListPosition", page, {380, 486, 150, 40}, "", 24, FontFace::Plain));
  MakeLabel("ListHint", page, {380, 526, 150, 60}, "drag the list", 18, FontFace::Plain).color =
      INK.WithAlpha(0.6f);
}

void BuildButtons(GameObject& page, DemoController& controller) {
  GameObject& click = MakePostIt("ClickButton", page, {60, 140, 190, 86}, YELLOW, -2, "Tap me");
  controller.clickButton = HandleOf(click.AddComponent<ui::Button>());
  // The count and the dialog result need a starting text here, since the controller writes them
  // only after a click or an answer.
  controller.clickCount =
      HandleOf(MakeLabel("ClickCount", page, {280, 150, 240, 66}, "Clicks: 0", 32));

  GameObject& dialog =
      MakePostIt("DialogButton", page, {60, 806, 220, 80}, BLUE, 1.5f, "Open dialog");
  controller.dialogButton = HandleOf(dialog.AddComponent<ui::Button>());
  controller.dialogResult =
      HandleOf(MakeLabel("DialogResult", page, {300, 816, 220, 60}, "Dialog: -", 28));
}

void BuildFooter(GameObject& page, DemoController& controller) {
  controller.lastKey =
      HandleOf(MakeLabel("LastKey", page, {60, 898, 200, 26}, "Last key: -", 18, FontFace::Plain));
  // Left empty because the controller's Start writes the first focus and pause state.
  controller.status =
      HandleOf(MakeLabel("Status", page, {260, 898, 270, 26}, "", 18, FontFace::Plain));
  // Read once while the page is built; no handle is kept, so the controller does not update it.
  MakeLabel("Language", page, {60, 924, 460, 26}, "Language: " + Application::SystemLanguage(), 16,
            FontFace::Plain);
}

void Build(Scene) {
  GameObject& page = MakeCanvasPage();
  MakeLabel("Title", page, {60, 26, 370, 62}, "Engine demo", 46);
  MakeLabel("Subtitle", page, {60, 88, 380, 28}, "every part of the engine on one page", 18,
            FontFace::Plain)
      .color = INK.WithAlpha(0.7f);

  // Created without the page as parent, as it holds no graphics, only the controller and its audio
  // source.
  GameObject& demo = GameObject::Create("Demo");
  auto& controller = demo.AddComponent<DemoController>();
  auto& audio = demo.AddComponent<AudioSource>();
  // The source is there for PlayOneShot on a tap, so nothing should start with the scene.
  audio.SetPlayOnAwake(false);
  controller.audio = HandleOf(audio);

  BuildStar(page);
  BuildButtons(page, controller);
  BuildToggle(page, controller);
  BuildField(page, controller);
  BuildList(page, controller);
  BuildFooter(page, controller);
}

}  // namespace

// Starts from the notebook's shared look and replaces the title and size. The window gets one
// pixel per page unit, with any fraction cut off.
HostOptions DemoHostOptions() {
  HostOptions options = notebook::HostLook();
  options.title = "Tallino engine demo";
  options.width = static_cast<int>(notebook::PAGE_SIZE.x);
  options.height = static_cast<int>(notebook::PAGE_SIZE.y);
  return options;
}

int RegisterDemoScene(SceneManager& scenes) {
  return scenes.RegisterScene(std::string(DEMO_SCENE), Build);
}

}  // namespace engine::demo
