#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/backend/host.h"
#include "engine/core/game_object.h"
#include "engine/log.h"
#include "engine/script/script_command.h"

namespace engine {

class Runtime;

// Runs a program under a script, one command a line (see SplitScriptLine for the syntax), on
// the runtime's frames: the verbs step frames, feed input through the host's QueueInput and
// check what the scene shows. The standard verbs are registered at construction; a program adds
// its own with RegisterVerb. Make the driver before the program's first frame.
//
// Standard verbs: frames N, wait SECONDS, tap NAME, drag NAME DX DY, key NAME, type TEXT,
// submit NAME, focus lost|gained, pause on|off, window keyboard-lost|keyboard-gained|
// minimized|hidden|restored|shown (as a window host reports it), press TEXT (a button of the
// immediate-mode window), expect-text NAME TEXT, await-text NAME TEXT [SECONDS] (steps frames
// until it shows, within SECONDS of wall time), await-scene NAME [SECONDS], expect-active NAME
// true|false, expect-gone NAME, expect-apart NAME OTHER... (their screen boxes share no pixel),
// expect-scene NAME, expect-log TEXT, expect-gui TEXT [true|false], expect-texts-fit (every text
// shown fits its box), screenshot FILE.png. NAME is an object's name or a path A/B/C of names.
class ScriptDriver {
 public:
  // A verb's work. It throws ScriptError to fail the script at its line.
  using Verb = std::function<void(ScriptDriver& driver, const ScriptCommand& command)>;

  struct Result {
    bool passed = true;
    int line = 0;         // of the failed command; 0 when the script could not be read
    std::string message;  // "SOURCE:LINE: VERB: what was expected, what was found"
    int commands = 0;     // commands run to the end
    std::int64_t frames = 0;
  };

  // The longest run one command may ask for, in frames (about 46 hours of game time).
  static constexpr std::int64_t MAX_FRAMES = 10'000'000;
  static constexpr double FRAMES_PER_SECOND = 60;

  // `capture` is a capture the program started earlier (at its very start, so expect-log sees
  // every line); null: the driver starts one now.
  ScriptDriver(Runtime& runtime, AppHost& host, std::unique_ptr<LogCapture> capture = nullptr);
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // Adds the verb or replaces the one of that name.
  void RegisterVerb(std::string name, Verb verb);
  bool HasVerb(std::string_view name) const;

  // Runs the commands until one fails. When no frame has run yet, two run first, so the start
  // scene is built, started and drawn before the first command.
  Result Run(std::string_view script, std::string_view source = "script");
  // The script file must be a regular file under engine::MAX_INPUT_BYTES; otherwise the result
  // fails naming it.
  Result RunFile(const std::filesystem::path& file);
  // Writes a failure to `err` or a summary to `out`; returns the exit code (0 passed, 1 not).
  static int Report(const Result& result, std::ostream& out, std::ostream& err);

  // For verbs.
  Runtime& GetRuntime() { return runtime_; }
  AppHost& Host() { return host_; }
  const LogCapture& CapturedLog() const { return *log_; }
  // Steps `count` frames, fewer when the program asks to quit.
  void StepFrames(std::int64_t count);
  // Queues the input for the next frame and steps that frame.
  void InputFrame(std::function<void(Runtime&, Input&)> action);
  // The first object active in the hierarchy at the path; throws ScriptError when none.
  GameObject& FindActive(std::string_view path) const;
  // The same, inactive objects included (active ones preferred).
  GameObject& FindAny(std::string_view path) const;
  std::int64_t FramesStepped() const { return frames_; }

 private:
  Result Fail(const ScriptCommand& command, std::string_view source, const std::string& what);

  Runtime& runtime_;
  AppHost& host_;
  std::unique_ptr<LogCapture> log_;
  std::map<std::string, Verb, std::less<>> verbs_;
  std::int64_t frames_ = 0;
};

// Adds the standard verbs listed on ScriptDriver.
void RegisterStandardVerbs(ScriptDriver& driver);

}  // namespace engine
