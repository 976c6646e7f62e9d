/*
 * Checks how a line of script text becomes words, how a command's words are read as typed and
 * range-checked arguments, and how key names map to keys and back. Text that can't be split or an
 * argument that doesn't fit raises ScriptError, whereas an unknown key name gives Key::Unknown.
 */
#include "engine/script/script_command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/script/key_names.h"

namespace engine {
namespace {

TEST(SplitScriptLine, SplitsWordsQuotesEscapesAndComments) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // A `#` opens a comment only where a word would start, so `a#b` and a quoted `#1` stay. Inside
  // quotes `\"` and `\\` lose their backslash but `\n` keeps it, and `""` is a real, empty word.
  const std::vector<Case> cases = {
      {"frames 10", {"frames", "10"}},
      {"  drag\tList  0 -150 ", {"drag", "List", "0", "-150"}},
      {R"(expect-text Title "Engine  demo")", {"expect-text", "Title", "Engine  demo"}},
      {R"(expect-text T "say \"hi\" \\ \n")", {"expect-text", "T", R"(say "hi" \ \n)"}},
      {R"(type "")", {"type", ""}},
      {"# a whole-line comment", {}},
      {"tap A/B/C   # why we tap", {"tap", "A/B/C"}},
      {R"(expect-log "#1 kept")", {"expect-log", "#1 kept"}},
      {"type a#b", {"type", "a#b"}},
      {"", {}},
      {"   \r", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitScriptLine(c.line), c.words) << c.line;
}

TEST(SplitScriptLine, RefusesAnUnclosedQuote) {
  EXPECT_THROW(SplitScriptLine(R"(expect-text A "open)"), ScriptError);
  // The final quote is escaped and so belongs to the text, which leaves the word open.
  EXPECT_THROW(SplitScriptLine(R"(expect-text A "escaped end\")"), ScriptError);
}

TEST(ScriptCommand, ReadsCheckedArguments) {
  // Arguments are counted from 0 without the verb. "-3" fails IntArg for lying outside 0..100,
  // "0.25" for not being whole, and index 5 is one past the end.
  ScriptCommand command{1, "verb", {"12", "-3", "0.25", "on", "x"}};
  EXPECT_EQ(command.IntArg(0, 0, 100), 12);
  EXPECT_THROW(command.IntArg(1, 0, 100), ScriptError);
  EXPECT_THROW(command.IntArg(2, 0, 100), ScriptError);
  EXPECT_DOUBLE_EQ(command.NumberArg(2), 0.25);
  EXPECT_THROW(command.NumberArg(4), ScriptError);
  EXPECT_TRUE(command.ChoiceArg(3, "on", "off"));
  EXPECT_THROW(command.ChoiceArg(4, "on", "off"), ScriptError);
  EXPECT_THROW(command.Arg(5), ScriptError);
  EXPECT_THROW(command.ExpectArgs(1, 2), ScriptError);
  EXPECT_NO_THROW(command.ExpectArgs(5, 5));
  EXPECT_EQ(command.JoinedArgs(3), "on x");
  EXPECT_EQ(Quoted(R"(a "b" \)"), R"("a \"b\" \\")");
}

TEST(KeyNames, NamesEveryKeyAndReadsItBack) {
  // Walks the enum by value, so a key added between Escape and Count must have a name that reads
  // back to it.
  for (int k = static_cast<int>(Key::Escape); k < static_cast<int>(Key::Count); ++k) {
    auto key = static_cast<Key>(k);
    EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
  }
  EXPECT_EQ(KeyFromName("back"), Key::Escape);
  EXPECT_EQ(KeyFromName("RETURN"), Key::Enter);
  EXPECT_EQ(KeyFromName("q"), Key::Q);
  for (const char* unknown : {"", "F1", "Unknown", "aa", "!"}) {
    EXPECT_EQ(KeyFromName(unknown), Key::Unknown) << unknown;
  }
}

}  // namespace
}  // namespace engine
