/*
 * Runs a script line by line against a live Runtime and stops at the first failure. Run splits a
 * line, looks its verb up in verbs_ and calls it; the verb calls back into the driver to step
 * frames, queue input and find objects. A verb fails by throwing, and Run turns the exception into
 * a Result with the line and the counts. frames_ grows over the driver's whole life, while
 * commands are counted afresh in each Run.
 */
#include "engine/script/script_driver.h"

#include <ostream>

#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/file.h"

namespace engine {

namespace {

// "A/B/C" gives "A" and leaves "B/C" in `rest`. Without a slash `rest` becomes empty, which is
// what ends the descent in FindBelowIncludingInactive.
std::string_view FirstSegment(std::string_view path, std::string_view& rest) {
  std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) {
    rest = {};
    return path;
  }
  rest = path.substr(slash + 1);
  return path.substr(0, slash);
}

// Find's rule below `at` (each name a descendant of the one before), inactive objects included.
GameObject* FindBelowIncludingInactive(GameObject& at, std::string_view path) {
  if (path.empty()) return &at;
  std::string_view rest;
  std::string_view part = FirstSegment(path, rest);
  for (GameObject* child : at.Children()) {
    if (child->IsDestroying()) continue;
    if (child->Name() == part) {
      // A matching name is not final: if the rest of the path isn't below this child, the search
      // goes on with the whole path under it, then with its siblings.
      if (GameObject* found = FindBelowIncludingInactive(*child, rest)) return found;
    }
    if (GameObject* found = FindBelowIncludingInactive(*child, path)) return found;
  }
  return nullptr;
}

// The object at the path among every object, inactive included; active ones are tried first.
GameObject* FindIncludingInactive(std::string_view path) {
  std::string_view rest;
  std::string_view first = FirstSegment(path, rest);
  std::vector<GameObject*> all = AllObjects();
  // The pass tests the object that matches the first name; what is then found below it may be
  // inactive in either pass.
  for (bool active : {true, false}) {
    for (GameObject* object : all) {
      if (object->IsDestroying() || object->ActiveInHierarchy() != active) continue;
      if (object->Name() != first) continue;
      if (GameObject* found = FindBelowIncludingInactive(*object, rest)) return found;
    }
  }
  return nullptr;
}

}  // namespace

ScriptDriver::ScriptDriver(Runtime& runtime, AppHost& host, std::unique_ptr<LogCapture> capture)
    : runtime_(runtime),
      host_(host),
      log_(capture != nullptr ? std::move(capture) : std::make_unique<LogCapture>()) {
  // Worker results land before the frame after they were asked for, so every run is the same.
  runtime_.SetDeterministic(true);
  // Called from the body, when verbs_ is already constructed. A program's own verbs come later and
  // so can replace these.
  RegisterStandardVerbs(*this);
}

void ScriptDriver::RegisterVerb(std::string name, Verb verb) {
  verbs_[std::move(name)] = std::move(verb);
}

bool ScriptDriver::HasVerb(std::string_view name) const {
  // The map's std::less<> lets a string_view be looked up without building a string.
  return verbs_.contains(name);
}

void ScriptDriver::StepFrames(std::int64_t count) {
  // Quitting is checked before each frame, so once it is requested nothing more is stepped and
  // frames_ counts just the frames that ran.
  for (std::int64_t i = 0; i < count && !runtime_.QuitRequested(); ++i) {
    runtime_.Step();
    ++frames_;
  }
}

void ScriptDriver::InputFrame(std::function<void(Runtime&, Input&)> action) {
  // Queue first, then step: callers such as ActOnObject read what the action stored as soon as
  // this returns.
  host_.QueueInput(std::move(action));
  StepFrames(1);
}

GameObject& ScriptDriver::FindActive(std::string_view path) const {
  if (path.empty()) throw ScriptError("an object name is needed");
  if (GameObject* found = Find(path)) return *found;
  // This second search only chooses the message, so a script's author can tell a hidden object
  // from a misspelt name.
  if (FindIncludingInactive(path) != nullptr) {
    throw ScriptError("object " + Quoted(path) + " is not active");
  }
  throw ScriptError("no object " + Quoted(path));
}

GameObject& ScriptDriver::FindAny(std::string_view path) const {
  if (path.empty()) throw ScriptError("an object name is needed");
  if (GameObject* found = Find(path)) return *found;
  if (GameObject* found = FindIncludingInactive(path)) return *found;
  throw ScriptError("no object " + Quoted(path));
}

ScriptDriver::Result ScriptDriver::Fail(const ScriptCommand& command, std::string_view source,
                                        const std::string& what) {
  Result result;
  result.passed = false;
  result.line = command.line;
  // For example: script:3: tap: no object "Play".
  result.message = std::string(source) + ":" + std::to_string(command.line) + ": " +
                   (command.verb.empty() ? "" : command.verb + ": ") + what;
  return result;
}

ScriptDriver::Result ScriptDriver::Run(std::string_view script, std::string_view source) {
  // Frame 1 builds the start scene at its end; frame 2 starts and draws it.
  if (runtime_.GetTime().frameCount == 0) StepFrames(2);
  int commands = 0;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start <= script.size()) {
    std::size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(start, end - start);
    // Moved on before the line runs, so each `continue` below goes to the next line. After the
    // last line it is script.size() + 1, which ends the loop.
    start = end + 1;
    ScriptCommand command;
    command.line = ++lineNumber;
    Result failed;
    try {
      std::vector<std::string> words = SplitScriptLine(line);
      if (words.empty()) continue;
      command.verb = std::move(words.front());
      command.args.assign(std::make_move_iterator(words.begin() + 1),
                          std::make_move_iterator(words.end()));
      auto verb = verbs_.find(command.verb);
      if (verb == verbs_.end()) {
        std::string unknown = command.verb;
        // Cleared so that Fail doesn't put the unknown word in front of a message that already
        // quotes it.
        command.verb.clear();
        throw ScriptError("unknown command " + Quoted(unknown));
      }
      verb->second(*this, command);
      ++commands;
      continue;
    } catch (const ScriptError& error) {
      failed = Fail(command, source, error.what());
    } catch (const std::exception& error) {
      // ScriptError derives from std::exception, so its handler has to come first; other
      // exceptions reach this one and are marked "failed: ".
      failed = Fail(command, source, std::string("failed: ") + error.what());
    }
    failed.commands = commands;
    failed.frames = frames_;
    return failed;
  }
  Result passed;
  passed.commands = commands;
  passed.frames = frames_;
  return passed;
}

ScriptDriver::Result ScriptDriver::RunFile(const std::filesystem::path& file) {
  std::string text;
  try {
    text = ReadInputFile(file);
  } catch (const std::exception& error) {
    Result result;
    result.passed = false;
    result.message = file.string() + ": the script can't be read: " + error.what();
    return result;
  }
  return Run(text, file.string());
}

int ScriptDriver::Report(const Result& result, std::ostream& out, std::ostream& err) {
  if (!result.passed) {
    err << result.message << '\n';
    return 1;
  }
  out << "script passed: " << result.commands << " commands, " << result.frames << " frames\n";
  return 0;
}

}  // namespace engine
