/*
 * Exercises the checked JSON reader: its nesting cap, its error texts, keys that are skipped and
 * integer lists read directly into vectors. Text enters through ParseJsonInput and files through
 * ReadJsonInputFile, and both report refusals as JsonInputError. Skipped keys and direct lists
 * apply only at the top level, and neither exempts a value from the syntax and depth checks. A
 * direct list leaves null in the JSON tree, so the tests inspect the tree and the vectors
 * together.
 */
#include "content/json_input.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Nested(3) gives \"[[[]]]\": the innermost array is empty, so the depth equals the number of
// opening brackets.
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Turns a refusal into its text so that callers can compare strings; an accepted input gives a
// fixed text that matches none of the expected errors.
std::string ErrorOf(std::string_view text, int maxDepth = MAX_JSON_DEPTH) {
  try {
    ParseJsonInput<nlohmann::ordered_json>(text, "src.json", maxDepth);
  } catch (const JsonInputError& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace

TEST(JsonInput, NestingUpToTheCapIsParsedAndOneMoreIsRefusedWithTheKey) {
  EXPECT_EQ(ParseJsonInput(Nested(64), "src.json").dump(), Nested(64));
  // The enclosing object takes one level itself, so 63 arrays inside it reach the cap of 64
  // exactly.
  EXPECT_EQ(ParseJsonInput("{\"a\":" + Nested(63) + "}", "src.json")["a"].dump(), Nested(63));
  EXPECT_EQ(ErrorOf(Nested(65)), "src.json nests arrays and objects deeper than 64 levels");
  // The key named is the one holding the deep value, not the first key read.
  EXPECT_EQ(ErrorOf("{\"ok\":1,\"Level0\":" + Nested(100000) + "}"),
            "src.json: \"Level0\" nests arrays and objects deeper than 64 levels");
  std::string objects;
  for (int i = 0; i < 70; ++i) objects += "{\"k\":";
  EXPECT_NE(ErrorOf(objects + "1" + std::string(70, '}')).find("deeper than 64"),
            std::string::npos);
  EXPECT_EQ(ErrorOf("[[[1]]]", 2), "src.json nests arrays and objects deeper than 2 levels");
}

TEST(JsonInput, ErrorsAreOneShortLineWithTheSourceAndKey) {
  // Only the start of each message is fixed; what follows may be the JSON library's own wording.
  // 1e400 is valid syntax but too large for a double. The unterminated string of 100000 characters
  // checks that the input isn't copied whole into the message.
  const std::pair<std::string, std::string> cases[] = {
      {"{ not json", "src.json is not JSON: parse error at line 1, column 4"},
      {"{\"max\": 1e400}", "src.json: \"max\" is not JSON: number overflow parsing '1e400'"},
      {"{\"k\": \"" + std::string(100000, 'y'), "src.json: \"k\" is not JSON: parse error"},
      {"", "src.json is not JSON"},
  };
  for (const auto& [text, start] : cases) {
    std::string message = ErrorOf(text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind(start, 0), 0u) << message;
    EXPECT_LT(message.size(), 250u);
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
  EXPECT_EQ(ShortText(std::string(100, 'x'), 5), "\"xxxxx\"...");
  // The limit counts bytes: each character here takes two, so 3 bytes have room for one character
  // and the odd byte is dropped.
  EXPECT_EQ(ShortText("\xC3\xA8\xC3\xA8", 3), "\"\xC3\xA8\"...") << "never half a character";
  // The first six characters of the compact text are \"[1,2,3\", and the dots are added beyond the
  // limit.
  EXPECT_EQ(ShortJson(nlohmann::json::parse("[1,2,3,4,5,6]"), 6), "[1,2,3...");
  EXPECT_EQ(ShortJson(nlohmann::json("tab\there")), "\"tab\\there\"");
}

TEST(JsonInput, KeysLeftOutAreReadButNotKept) {
  // Names apply only to the outermost object: in the second case the top Level2 goes, while the
  // one inside \"a\" stays.
  const std::vector<std::string> leftOut = {"Level2", "note"};
  // Whatever the left-out values hold, the keys around them keep theirs, in order.
  const std::pair<std::string, std::string> kept[] = {
      {R"({"a":1,"Level2":[[1,-1,2],[3]],"b":[2]})", R"({"a":1,"b":[2]})"},
      {R"({"Level2":7,"a":{"Level2":1}})", R"({"a":{"Level2":1}})"},
      {R"({"note":{"x":[{},[]]},"Level2":"s","c":null})", R"({"c":null})"},
      {R"({"Level2":[]})", R"({})"},
  };
  for (const auto& [text, expected] : kept) {
    EXPECT_EQ(
        ParseJsonInput<nlohmann::ordered_json>(text, "src.json", MAX_JSON_DEPTH, leftOut).dump(),
        expected)
        << text;
  }
  // Left out is not unchecked: bad JSON or too deep a value inside one is still refused.
  const std::pair<std::string, std::string> refused[] = {
      {R"({"Level2":[[1,]],"a":1})", "src.json: \"Level2\" is not JSON"},
      {"{\"Level2\":" + Nested(65) + "}", "src.json: \"Level2\" nests arrays"},
  };
  for (const auto& [text, start] : refused) {
    // Left empty if nothing is thrown, which then fails the prefix check below.
    std::string message;
    try {
      ParseJsonInput<nlohmann::json>(text, "src.json", MAX_JSON_DEPTH, leftOut);
    } catch (const JsonInputError& error) {
      message = error.what();
    }
    EXPECT_EQ(message.rfind(start, 0), 0u) << message;
  }
}

TEST(JsonInput, ListsReadStraightHoldTheirIntegersAndLeaveNullInPlace) {
  // The position of a key here is the position of its list in the result, so Level1's games land
  // in lists[1] even when it comes first in the text.
  const std::vector<std::string> keys = {"Level0", "Level1"};
  using Lists = std::vector<std::vector<std::vector<int>>>;
  struct Case {
    std::string text;
    const char* json;  // the result, the lists' places held by null
    Lists lists;
  };
  const Case cases[] = {
      {R"({"a":1,"Level0":[[1,-1,2],[],[2147483647,-2147483648]],"b":[[3]]})",
       R"({"a":1,"Level0":null,"b":[[3]]})",
       {{{1, -1, 2}, {}, {2147483647, -2147483648}}, {}}},
      // A key named twice keeps its first place and its last list.
      {R"({"Level1":[[5]],"Level0":[],"Level1":[[6],[7]]})",
       R"({"Level1":null,"Level0":null})",
       {{}, {{6}, {7}}}},
      // Below the top level a key is nothing special.
      {R"({"x":{"Level0":[[1]]}})", R"({"x":{"Level0":[[1]]}})", {{}, {}}},
  };
  for (const Case& c : cases) {
    // One list is prepared for each key. The input holds a pointer to them, so they must outlive
    // the parse.
    Lists lists(keys.size());
    IntegerListsInput input{keys, &lists};
    auto json =
        ParseJsonInput<nlohmann::ordered_json>(c.text, "src.json", MAX_JSON_DEPTH, {}, &input);
    // The flag is how the parser tells that a list had another shape; it throws nothing for that,
    // so a caller has to look at it.
    EXPECT_FALSE(input.irregular) << c.text;
    EXPECT_EQ(json.dump(), c.json) << c.text;
    EXPECT_EQ(lists, c.lists) << c.text;
  }
}

TEST(JsonInput, AListOfAnotherShapeIsIrregularAndTheRestIsStillRead) {
  const std::vector<std::string> keys = {"Level0"};
  // The shapes go wrong at each level in turn: the value isn't an array, a game isn't one, or a
  // token isn't an integer. Two tokens miss the 32-bit range by one. The last shape buries arrays
  // in an object and then goes on with a regular game, which must not clear the flag.
  const char* shapes[] = {
      "5",
      "null",
      "{}",
      R"("x")",
      "[5]",
      "[[1,2],3]",
      "[[1,[2]]]",
      "[[1,{}]]",
      "[[1.5]]",
      "[[true]]",
      "[[null]]",
      R"([["1"]])",
      "[[2147483648]]",
      "[[-2147483649]]",
      "[[1],[2,{\"a\":[[]]}],[3]]",
  };
  for (const char* shape : shapes) {
    std::vector<std::vector<std::vector<int>>> lists(1);
    IntegerListsInput input{keys, &lists};
    // The list stands between two ordinary keys, so reading \"b\" correctly shows that the parser
    // found the end of the irregular value.
    std::string text = std::string(R"({"a":1,"Level0":)") + shape + R"(,"b":[2]})";
    auto json =
        ParseJsonInput<nlohmann::ordered_json>(text, "src.json", MAX_JSON_DEPTH, {}, &input);
    EXPECT_TRUE(input.irregular) << shape;
    EXPECT_EQ(json["a"], 1) << shape;
    EXPECT_EQ(json["b"].dump(), "[2]") << shape;
  }
  // The nesting cap and the syntax hold inside them as anywhere.
  std::vector<std::vector<std::vector<int>>> lists(1);
  IntegerListsInput input{keys, &lists};
  EXPECT_THROW(ParseJsonInput<nlohmann::json>("{\"Level0\":" + Nested(65) + "}", "src.json",
                                              MAX_JSON_DEPTH, {}, &input),
               JsonInputError);
  EXPECT_THROW(ParseJsonInput<nlohmann::json>(R"({"Level0":[[1,]]})", "src.json", MAX_JSON_DEPTH,
                                              {}, &input),
               JsonInputError);
}

TEST(JsonInput, FilesMustBeRegularAndUnderTheCap) {
  auto file = std::filesystem::path(testing::TempDir()) / "json_input.json";
  // The unnamed stream is closed at the end of this statement, so the content is on disk before it
  // is read. It is 13 bytes long, over the cap of 5 used below.
  std::ofstream(file) << R"({"a": [1, 2]})";
  EXPECT_EQ(ReadJsonInputFile(file)["a"][1], 2);
  EXPECT_THROW(ReadJsonInputFile(file, 5), JsonInputError);
  // This device never reaches an end of file, so it has to be refused for what it is, not after
  // reading it.
  EXPECT_THROW(ReadJsonInputFile("/dev/zero"), JsonInputError);
  try {
    ReadJsonInputFile<nlohmann::ordered_json>(testing::TempDir());
    FAIL() << "a directory was read";
  } catch (const JsonInputError& error) {
    EXPECT_NE(std::string(error.what()).find("it is a directory"), std::string::npos);
  }
}
