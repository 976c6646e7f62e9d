/*
 * Turns script text into words, and words into checked values. SplitScriptLine cuts up one line;
 * the readers of ScriptCommand then take arguments by an index from 0. The converting readers go
 * through Arg, so a missing argument and a malformed one both end as a ScriptError. The readers
 * leave the command unchanged, so a verb can read its arguments in any order.
 */
#include "engine/script/script_command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::vector<std::string> SplitScriptLine(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string word;
    // An unquoted word runs to the next blank, so a quote or # inside it is an ordinary character:
    // a#b is one word.
    if (line[i] != '"') {
      while (i < line.size() && !IsBlank(line[i])) word += line[i++];
      words.push_back(std::move(word));
      continue;
    }
    ++i;
    bool closed = false;
    while (i < line.size()) {
      char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      // A backslash before any other character stays as it is, so "C:\dir" needs no doubling.
      if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
      word += c;
    }
    if (!closed) throw ScriptError("a quoted text is not closed");
    // Added even when empty, so "" passes an empty argument.
    words.push_back(std::move(word));
  }
  return words;
}

void ScriptCommand::ExpectArgs(std::size_t min, std::size_t max) const {
  if (args.size() >= min && args.size() <= max) return;
  // 2 and 3 give "2 to 3", 1 and SIZE_MAX give "1 or more"; "argument" is singular just for
  // exactly one.
  std::string wanted = min == max        ? std::to_string(min)
                       : max == SIZE_MAX ? std::to_string(min) + " or more"
                                         : std::to_string(min) + " to " + std::to_string(max);
  throw ScriptError("expected " + wanted + " argument" + (max == 1 && min == 1 ? "" : "s") +
                    ", found " + std::to_string(args.size()));
}

const std::string& ScriptCommand::Arg(std::size_t index) const {
  if (index >= args.size()) {
    // People count from 1, so index 0 is reported as argument 1.
    throw ScriptError("argument " + std::to_string(index + 1) + " is missing");
  }
  return args[index];
}

std::int64_t ScriptCommand::IntArg(std::size_t index, std::int64_t min, std::int64_t max) const {
  const std::string& text = Arg(index);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end check is what refuses "12a";
  // a number too big for 64 bits sets `error`.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw ScriptError("expected a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max) + ", found " + Quoted(text));
  }
  return value;
}

double ScriptCommand::NumberArg(std::size_t index) const {
  const std::string& text = Arg(index);
  double value = 0;
#ifdef __cpp_lib_to_chars
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  bool whole = error == std::errc() && end == text.data() + text.size();
#else
  // A library without floating-point from_chars (the browser's): strtod in the "C" locale, with
  // what from_chars would refuse (a sign, spaces, hexadecimal) refused first.
  char* end = nullptr;
  errno = 0;
  bool plain = !text.empty() && text.find_first_of("+xX \t\n") == std::string::npos;
  if (plain) value = std::strtod(text.c_str(), &end);
  bool whole = plain && errno == 0 && end == text.c_str() + text.size();
#endif
  // "inf" and "nan" parse as numbers, so they have to be refused here.
  if (!whole || !std::isfinite(value)) {
    throw ScriptError("expected a number, found " + Quoted(text));
  }
  return value;
}

bool ScriptCommand::ChoiceArg(std::size_t index, std::string_view yes, std::string_view no) const {
  const std::string& text = Arg(index);
  if (text == yes) return true;
  if (text == no) return false;
  throw ScriptError("expected " + std::string(yes) + " or " + std::string(no) + ", found " +
                    Quoted(text));
}

std::string ScriptCommand::JoinedArgs(std::size_t first) const {
  std::string joined;
  // A `first` past the last argument gives an empty string.
  for (std::size_t i = first; i < args.size(); ++i) {
    if (i > first) joined += ' ';
    joined += args[i];
  }
  return joined;
}

// Escapes the same two characters that SplitScriptLine unescapes, so a one-line text copied from a
// message works in a script.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace engine
