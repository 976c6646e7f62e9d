// The script line parser and the argument readers on any line: words or a ScriptError.

#include <cstdint>
#include <string_view>

#include "engine/script/script_command.h"

// Splits the input into a verb and arguments, then runs the integer, number and choice readers on
// each argument. Each of those has its own catch, so one refusal does not keep the next reader
// from running. Arg, Quoted and JoinedArgs are called outside it, so an exception from them ends
// the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  engine::ScriptCommand command;
  try {
    std::vector<std::string> words = engine::SplitScriptLine(line);
    if (words.empty()) return 0;
    command.verb = words.front();
    command.args.assign(words.begin() + 1, words.end());
  } catch (const engine::ScriptError&) {
    return 0;
  }
  for (std::size_t i = 0; i < command.args.size(); ++i) {
    auto attempt = [](auto read) {
      try {
        read();
      } catch (const engine::ScriptError&) {
      }
    };
    attempt([&] { command.IntArg(i, -1000, 1000); });
    attempt([&] { command.NumberArg(i); });
    attempt([&] { command.ChoiceArg(i, "on", "off"); });
    engine::Quoted(command.Arg(i));
  }
  command.JoinedArgs(0);
  return 0;
}
