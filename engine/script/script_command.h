#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A script line that can't go on: an expectation not met, bad arguments, a missing object. The
// message says what was expected and what was found; the driver adds the file and line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits a script line into words. Blanks separate words; "..." makes one word (blanks kept,
// \" and \\ inside it stand for " and \); a # at the start of a word, outside quotes, begins a
// comment that runs to the end of the line. A blank or comment line gives no words. Throws
// ScriptError for a quote that is not closed.
std::vector<std::string> SplitScriptLine(std::string_view line);

// One command of a script: its verb and arguments, with checked readers that throw ScriptError
// naming the argument.
struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;

  // Throws unless min <= args.size() <= max.
  void ExpectArgs(std::size_t min, std::size_t max) const;
  const std::string& Arg(std::size_t index) const;
  // A whole number in min..max.
  std::int64_t IntArg(std::size_t index, std::int64_t min, std::int64_t max) const;
  // A finite number.
  double NumberArg(std::size_t index) const;
  // The argument must be `yes` or `no`; true for `yes`.
  bool ChoiceArg(std::size_t index, std::string_view yes, std::string_view no) const;
  // The arguments from `first` on, joined by single blanks.
  std::string JoinedArgs(std::size_t first) const;
};

// The text in double quotes with " and \ escaped, for messages.
std::string Quoted(std::string_view text);

}  // namespace engine
