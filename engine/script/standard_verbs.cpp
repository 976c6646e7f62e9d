/*
 * Implements the standard script verbs and registers them by name with the driver. Each verb
 * checks its argument count first and throws ScriptError for what it can't accept, which ends the
 * script at that line. Verbs that feed input or window events queue them through InputFrame, which
 * also steps the frame; press goes to the scripted GUI and then steps two. The expect verbs judge
 * the present state without stepping, while the await verbs step frames until the state is right
 * or the time is up.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/backend/sdl/sdl_capture.h"
#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/file.h"
#include "engine/script/key_names.h"
#include "engine/script/script_driver.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace engine {

namespace {

using Command = ScriptCommand;

// What an object shows as text: its input field's text, its own text, or the first of its
// descendants' (inactive included).
std::optional<std::string> ShownText(const GameObject& object) {
  // The object's own components win over its descendants', and an input field wins over a text at
  // the same level.
  if (auto* field = object.GetComponent<ui::InputField>()) return field->text();
  if (auto* text = object.GetComponent<ui::Text>()) return text->text;
  if (auto* field = object.GetComponentInChildren<ui::InputField>(true)) return field->text();
  if (auto* text = object.GetComponentInChildren<ui::Text>(true)) return text->text;
  // No text at all differs from an empty one: expect-text NAME "" passes on an empty text but
  // fails here.
  return std::nullopt;
}

ui::EventSystem& Events(ScriptDriver& driver) {
  return driver.Host().Ui().Events();
}

void Frames(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  // 0 is accepted and steps nothing; the upper limit keeps a mistyped number from running almost
  // without end.
  driver.StepFrames(command.IntArg(0, 0, ScriptDriver::MAX_FRAMES));
}

void Wait(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  double seconds = command.NumberArg(0);
  // Game time in whole frames: 0.5 s is 30 frames, and 0.01 s is 0.6, rounded to 1.
  double frames = std::round(seconds * ScriptDriver::FRAMES_PER_SECOND);
  // Checked while still a double, since a huge value would not fit the integer it is cast to
  // below. The limit shown is 10,000,000 / 60, so 166666 seconds.
  if (seconds < 0 || frames > static_cast<double>(ScriptDriver::MAX_FRAMES)) {
    throw ScriptError("expected seconds from 0 to " +
                      std::to_string(ScriptDriver::MAX_FRAMES / 60) + ", found " +
                      Quoted(command.args[0]));
  }
  driver.StepFrames(static_cast<std::int64_t>(frames));
}

// Steps frames until the object shows the text (its line breaks read as blanks): for what
// comes on real time, as an answer of
// (or no answer from) a server does, within SECONDS of wall time (60 unless given).
void AwaitText(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(2, 3);
  double seconds = command.args.size() > 2 ? command.NumberArg(2) : 60;
  if (seconds <= 0 || seconds > 3600) {
    // args[2] exists whenever this throws, because the default of 60 is within the range.
    throw ScriptError("expected seconds from 0 to 3600, found " + Quoted(command.args[2]));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::optional<std::string> shown;
  while (true) {
    // Looked up again on every pass, as the object may be replaced between frames. FindAny throws
    // when there is none, so this verb waits for a text but not for its object to appear.
    shown = ShownText(driver.FindAny(command.args[0]));
    // A text wrapped to its box reads as one line.
    if (shown) std::replace(shown->begin(), shown->end(), '\n', ' ');
    // Compared before the deadline is checked, so a text already there costs no frame and the last
    // frame stepped still counts.
    if (shown && *shown == command.args[1]) return;
    if (std::chrono::steady_clock::now() > deadline || driver.GetRuntime().QuitRequested()) break;
    driver.StepFrames(1);
    // Frames here run as fast as they can be stepped; the pause lets wall time pass for the
    // awaited answer without keeping a processor busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  throw ScriptError("expected " + Quoted(command.args[1]) + " within " + command.args.back() +
                    " s, found " + (shown ? Quoted(*shown) : std::string("no text")));
}

// Steps frames until the scene is the active one, within SECONDS of wall time (60 unless given).
void AwaitScene(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 2);
  double seconds = command.args.size() > 1 ? command.NumberArg(1) : 60;
  if (seconds <= 0 || seconds > 3600) {
    throw ScriptError("expected seconds from 0 to 3600, found " + Quoted(command.args[1]));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  Runtime& runtime = driver.GetRuntime();
  // The active scene is asked for anew on each pass, and before the deadline, so a scene that is
  // already active returns without stepping a frame.
  while (runtime.Scenes().GetActiveScene().Name() != command.args[0]) {
    if (std::chrono::steady_clock::now() > deadline || runtime.QuitRequested()) {
      throw ScriptError("expected " + Quoted(command.args[0]) + " within " + command.args.back() +
                        " s, found " + Quoted(runtime.Scenes().GetActiveScene().Name()));
    }
    driver.StepFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Runs `act` on the object at step 1 of the next frame; throws when it reports nothing handled.
template <class Act>
void ActOnObject(ScriptDriver& driver, GameObject& object, const char* nothingHandled, Act act) {
  // Shared with the queued action, which the host holds and which may outlive this call when a
  // requested quit keeps the frame from being stepped.
  auto handled = std::make_shared<bool>(false);
  // A handle instead of a reference: the object may be destroyed before the action runs. Get then
  // gives null, `handled` stays false and the verb fails.
  Handle<GameObject> target = object.GetHandle();
  driver.InputFrame([handled, target, act](Runtime&, Input&) {
    if (GameObject* live = target.Get()) *handled = act(*live);
  });
  if (!*handled) throw ScriptError(nothingHandled);
}

void Tap(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  // An inactive object is refused here with its own message, before any input is queued.
  GameObject& object = driver.FindActive(command.args[0]);
  ui::EventSystem& events = Events(driver);
  ActOnObject(driver, object, "nothing there takes a tap",
              [&events](GameObject& live) { return events.Tap(live); });
}

void Drag(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(3, 3);
  GameObject& object = driver.FindActive(command.args[0]);
  Vec2 delta{static_cast<float>(command.NumberArg(1)), static_cast<float>(command.NumberArg(2))};
  // About one move every 10 pixels, as a finger reports them.
  constexpr float PIXELS_PER_STEP = 10;
  // Clamped while still a float: a huge, infinite or NaN distance from a script must not overflow.
  float distance = std::isfinite(delta.Length()) ? delta.Length() : 0.0f;
  // 250 pixels make 25 steps; 3 pixels make 0.3, raised to 1; 1000 pixels make 100, held to 60. A
  // distance that was not finite has become 0 and so gives 1 step.
  int steps = static_cast<int>(std::clamp(distance / PIXELS_PER_STEP, 1.0f, 60.0f));
  ui::EventSystem& events = Events(driver);
  ActOnObject(
      driver, object, "nothing there takes a drag",
      [&events, delta, steps](GameObject& live) { return events.Drag(live, delta, steps); });
}

// Press on one frame, release on the next.
void PressAndRelease(ScriptDriver& driver, Key key, std::function<void(Runtime&)> before = {}) {
  driver.InputFrame([key, before](Runtime& runtime, Input& input) {
    if (before) before(runtime);
    input.PressKey(key);
  });
  driver.InputFrame([key](Runtime&, Input& input) { input.ReleaseKey(key); });
}

void KeyVerb(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  Key key = KeyFromName(command.args[0]);
  // Refused before a frame is stepped; the message lists the names that would work.
  if (key == Key::Unknown) {
    throw ScriptError("unknown key " + Quoted(command.args[0]) + "; keys: " + KnownKeyNames());
  }
  PressAndRelease(driver, key);
}

void Type(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, SIZE_MAX);
  // Typed text carries no target of its own, so the verb first makes sure that a selected object
  // can take it; otherwise the text would vanish without a failure.
  GameObject* selected = Events(driver).Selected();
  if (selected == nullptr || selected->GetComponent<ui::IKeyboardHandler>() == nullptr) {
    throw ScriptError("nothing has the keyboard (tap an input field first)");
  }
  // Words are rejoined with single blanks, so a run of blanks survives only inside quotes. The
  // whole text goes in as one frame's input.
  std::string text = command.JoinedArgs(0);
  driver.InputFrame([text](Runtime&, Input& input) { input.TypeText(text); });
}

void Submit(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  GameObject& object = driver.FindActive(command.args[0]);
  auto* field = object.GetComponent<ui::InputField>();
  if (field == nullptr) throw ScriptError(Quoted(command.args[0]) + " is not an input field");
  // As in ActOnObject, the field may be gone by the time the action runs, so it is held by handle
  // and checked there. Enter is pressed either way.
  Handle<ui::InputField> target = field->HandleAs<ui::InputField>();
  PressAndRelease(driver, Key::Enter, [target](Runtime&) {
    if (ui::InputField* live = target.Get()) live->ActivateInputField();
  });
}

void Focus(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  // ChoiceArg gives true for its first word, so "gained" is true and "lost" false; any other word
  // fails the script.
  bool gained = command.ChoiceArg(0, "gained", "lost");
  driver.InputFrame([gained](Runtime& runtime, Input&) { runtime.NotifyFocus(gained); });
}

void Pause(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  bool paused = command.ChoiceArg(0, "on", "off");
  // Sent from inside the frame's input action, like a tap or a key, so it reaches the program at
  // the same point of a frame.
  driver.InputFrame([paused](Runtime& runtime, Input&) { runtime.NotifyPause(paused); });
}

// What a window manager tells the window, mapped as the window host maps it.
void Window(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  // A new event needs a line here and its word in the message at the end of this function, which
  // is written out by hand.
  static constexpr std::pair<std::string_view, WindowEvent> KINDS[] = {
      {"keyboard-lost", WindowEvent::KeyboardFocusLost},
      {"keyboard-gained", WindowEvent::KeyboardFocusGained},
      {"minimized", WindowEvent::Minimized},
      {"hidden", WindowEvent::Hidden},
      {"restored", WindowEvent::Restored},
      {"shown", WindowEvent::Shown},
  };
  for (const auto& kind : KINDS) {
    if (command.Arg(0) != kind.first) continue;
    // Copied into a local because the action needs just the value, not the table entry.
    const WindowEvent event = kind.second;
    driver.InputFrame([event](Runtime& runtime, Input&) { runtime.NotifyWindow(event); });
    return;
  }
  throw ScriptError(
      "expected keyboard-lost, keyboard-gained, minimized, hidden, restored or "
      "shown, found " +
      Quoted(command.Arg(0)));
}

// The one way to the scripted interface for press and expect-gui, so both fail with the same
// message on a host without it.
ui::ScriptedGui& Gui(ScriptDriver& driver) {
  ui::ScriptedGui* gui = driver.Host().GetScriptedGui();
  if (gui == nullptr) throw ScriptError("this host has no scripted immediate-mode interface");
  return *gui;
}

void Press(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, SIZE_MAX);
  // Joined, so a label of several words needs no quotes: press New game. expect-gui takes its text
  // as one argument and does need them.
  std::string text = command.JoinedArgs(0);
  if (!Gui(driver).Press(text)) throw ScriptError("no button " + Quoted(text) + " is showing");
  // The pass that answers the click still shows the window; the next one shows its outcome.
  driver.StepFrames(2);
}

// Compares once and exactly. Line breaks are not turned into blanks as await-text does, so a text
// wrapped over two lines differs from the same words on one.
void ExpectText(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(2, 2);
  GameObject& object = driver.FindAny(command.args[0]);
  std::optional<std::string> shown = ShownText(object);
  if (!shown) throw ScriptError(Quoted(command.args[0]) + " shows no text");
  if (*shown != command.args[1]) {
    throw ScriptError("expected " + Quoted(command.args[1]) + ", found " + Quoted(*shown));
  }
}

void ExpectActive(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(2, 2);
  bool expected = command.ChoiceArg(1, "true", "false");
  // FindAny, because FindActive would throw for an inactive object and "false" could never be
  // confirmed.
  bool found = driver.FindAny(command.args[0]).ActiveInHierarchy();
  if (found != expected) {
    throw ScriptError(std::string("expected ") + (expected ? "active" : "inactive") + ", found " +
                      (found ? "active" : "inactive"));
  }
}

void ExpectGone(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  // FindAny reports a missing object by throwing, so the catch is the passing case. The failure is
  // thrown after the try block, where that catch can't swallow it. An inactive object still counts
  // as found.
  bool found = true;
  try {
    driver.FindAny(command.args[0]);
  } catch (const ScriptError&) {
    found = false;
  }
  if (found) throw ScriptError("expected no such object, found one");
}

// The screen box of the first object shares no pixel with any other one's: nothing named covers
// anything else named (a tilted object counts by the box around it).
void ExpectApart(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(2, 32);
  // Grows a box from the first corner over all four, which gives the upright rectangle around the
  // object even when it is tilted. An inactive object or one without a RectTransform fails the
  // script.
  auto box = [&driver](const std::string& name) {
    auto* rect = driver.FindActive(name).GetComponent<ui::RectTransform>();
    if (rect == nullptr) throw ScriptError("expected " + Quoted(name) + " to have a rectangle");
    std::array<Vec2, 4> corners = rect->GetScreenCorners();
    Vec2 low = corners[0], high = corners[0];
    for (Vec2 p : corners) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
  };
  const Rect first = box(command.args[0]);
  // Each of the others is compared with the first, not with one another.
  for (std::size_t i = 1; i < command.args.size(); ++i) {
    const Rect other = box(command.args[i]);
    // The length shared along x: spans 0 to 100 and 90 to 150 share 100 - 90 = 10. Boxes that just
    // touch give 0 and boxes apart a negative number, so an overlap needs both directions above 0.
    float wide = std::min(first.xMax(), other.xMax()) - std::max(first.x, other.x);
    float high = std::min(first.yMax(), other.yMax()) - std::max(first.y, other.y);
    if (wide > 0 && high > 0) {
      throw ScriptError("expected " + Quoted(command.args[0]) + " clear of " +
                        Quoted(command.args[i]) + ", found them overlapping by " +
                        std::to_string(static_cast<int>(std::ceil(wide))) + " x " +
                        std::to_string(static_cast<int>(std::ceil(high))) + " pixels");
    }
  }
}

void ExpectScene(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  // Judged at once; a scene that is still to be loaded needs await-scene.
  std::string found = driver.GetRuntime().Scenes().GetActiveScene().Name();
  if (found != command.args[0]) {
    throw ScriptError("expected " + Quoted(command.args[0]) + ", found " + Quoted(found));
  }
}

void ExpectLog(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  const LogCapture& log = driver.CapturedLog();
  // Searches what was captured since the capture began, not just since the last command, so an
  // earlier line with the same text also satisfies it.
  if (!log.Contains(command.args[0])) {
    throw ScriptError("expected a log line containing " + Quoted(command.args[0]) +
                      ", found none in " + std::to_string(log.Count()) + " lines");
  }
}

void ExpectGui(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 2);
  // With one argument the text is expected to show; ChoiceArg is read only when a second one is
  // given.
  bool expected = command.args.size() < 2 || command.ChoiceArg(1, "true", "false");
  bool found = Gui(driver).Shows(command.args[0]);
  if (found != expected) {
    throw ScriptError(std::string("expected ") + Quoted(command.args[0]) +
                      (expected ? " to show" : " not to show") + ", found it " +
                      (found ? "showing" : "not showing"));
  }
}

// What keeps a text from showing whole in its box, or nothing: a line so wide that a renderer,
// shrinking it by at most MIN_FIT, still cuts it, or lines that run on past the box's bottom
// (by more than a tenth of it, the font's own line spacing).
std::string Overflow(const ui::Text& text, const Rect& box) {
  float width = 0;
  float height = 0;
  int lines = 0;
  std::string_view rest = text.text;
  while (true) {
    std::size_t end = rest.find('\n');
    // On the last line `end` is npos and substr takes all that is left. Empty lines are measured
    // and counted too, so a trailing line break adds a line.
    Vec2 size = ui::TextMetrics::Measure(rest.substr(0, end), text.ScaledSize(), text.face);
    width = std::max(width, size.x);
    height += size.y;
    ++lines;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // Rounded up, so a need just over the box reads as 101% and not as 100%.
  auto percent = [](float need) { return std::to_string(static_cast<int>(std::ceil(need * 100))); };
  if (width * ui::Text::MIN_FIT > box.width) {
    return "is cut: needs " + percent(width * ui::Text::MIN_FIT / box.width) + "% of its width";
  }
  // With a box 100 high the limit is 110: lines adding up to 105 pass, 150 are reported as 150%. A
  // single line is judged by its width alone.
  if (lines > 1 && height > box.height * 1.1f) {
    return "runs past its box: needs " + percent(height / box.height) + "% of its height";
  }
  return {};
}

// Walks up to the root, putting each parent in front, so Play under Menu under Canvas reads
// Canvas/Menu/Play, the form scripts use for NAME.
std::string PathOf(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* up = object.Parent(); up != nullptr; up = up->Parent()) {
    path = up->Name() + "/" + path;
  }
  return path;
}

// Every text the screen shows fits its box as drawn: none is cut or runs past its box. The
// failure names each that does, and how much room it would need.
void ExpectTextsFit(ScriptDriver&, const Command& command) {
  command.ExpectArgs(0, 0);
  std::string faults;
  for (const ui::Text* text : FindObjectsOfType<ui::Text>()) {
    // Texts that draw nothing are passed over: empty, inactive or disabled, or fully transparent.
    if (text->text.empty() || !text->IsActiveAndEnabled() || text->DrawColor().a <= 0) continue;
    const auto* rect = text->gameObject().GetComponent<ui::RectTransform>();
    if (rect == nullptr) continue;
    std::string fault = Overflow(*text, rect->rect());
    if (!fault.empty())
      faults += "\n  " + PathOf(text->gameObject()) + " " + Quoted(text->text) + " " + fault;
  }
  // Thrown after the loop, so one run lists every text that doesn't fit instead of just the first.
  if (!faults.empty()) throw ScriptError("texts that do not fit their boxes:" + faults);
}

void Screenshot(ScriptDriver& driver, const Command& command) {
  command.ExpectArgs(1, 1);
  Renderer* renderer = driver.Host().GetRenderer();
  if (renderer == nullptr) throw ScriptError("nothing is drawn: the host has no renderer");
  std::filesystem::path file = command.args[0];
  std::error_code ignored;
  // An error here is dropped on purpose: if the folder is really missing, the write below fails
  // and reports it. A bare file name has no parent to create.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  Vec2 size = renderer->OutputSize();
  // Reads the whole output as it stands and steps no frame, so the picture shows what earlier
  // commands drew.
  Image frame = renderer->ReadPixels(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
  try {
    // Encoded whole first: a write that fails (a full disk) fails the script, leaving no file.
    WriteFileAtomically(file, EncodePng(frame));
  } catch (const std::exception& error) {
    // Rethrown as a ScriptError so that the message names the file.
    throw ScriptError("can't write " + Quoted(file.string()) + ": " + error.what());
  }
}

}  // namespace

// These strings are the words scripts use, so renaming one breaks existing scripts. A verb written
// above can't be used until it has a line here.
void RegisterStandardVerbs(ScriptDriver& driver) {
  driver.RegisterVerb("frames", Frames);
  driver.RegisterVerb("wait", Wait);
  driver.RegisterVerb("tap", Tap);
  driver.RegisterVerb("drag", Drag);
  driver.RegisterVerb("key", KeyVerb);
  driver.RegisterVerb("type", Type);
  driver.RegisterVerb("submit", Submit);
  driver.RegisterVerb("focus", Focus);
  driver.RegisterVerb("pause", Pause);
  driver.RegisterVerb("window", Window);
  driver.RegisterVerb("press", Press);
  driver.RegisterVerb("expect-text", ExpectText);
  driver.RegisterVerb("await-text", AwaitText);
  driver.RegisterVerb("await-scene", AwaitScene);
  driver.RegisterVerb("expect-active", ExpectActive);
  driver.RegisterVerb("expect-gone", ExpectGone);
  driver.RegisterVerb("expect-apart", ExpectApart);
  driver.RegisterVerb("expect-scene", ExpectScene);
  driver.RegisterVerb("expect-log", ExpectLog);
  driver.RegisterVerb("expect-texts-fit", ExpectTextsFit);
  driver.RegisterVerb("expect-gui", ExpectGui);
  driver.RegisterVerb("screenshot", Screenshot);
}

}  // namespace engine
