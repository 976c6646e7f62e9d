/*
 * Follows a configuration from JSON text through ConfigDocument's typed reads to the text it
 * writes back. Parse takes a source name along with the text, and that name must come back in the
 * error when a document is refused. Level lists are read as tokens through Games, yet Has, GetJson
 * and GetJsonConfig must still answer as if they were ordinary JSON members. The error tests fix
 * which key is blamed and, for lists of the wrong shape, the whole message.
 */
#include "content/config_document.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(ConfigDocument, ReadsValuesWithDefaults) {
  ConfigDocument doc = ConfigDocument::Parse(
      R"({"Level0_duration": 90, "Level0": [[3,-1,4,-9,7]], "name": "x"})", "test.json");
  EXPECT_EQ(doc.GetInt("Level0_duration", 0), 90);
  EXPECT_EQ(doc.GetInt("Level1_duration", 12), 12);
  // The same list is seen two ways: as compact JSON here and as tokens through Games below. An
  // absent list gives the caller's default text here and an empty vector there, not an error.
  EXPECT_EQ(doc.GetJson("Level0", "{}"), "[[3,-1,4,-9,7]]");
  EXPECT_EQ(doc.GetJson("Level1", "{}"), "{}");
  EXPECT_EQ(doc.Games(0), (std::vector<TokenList>{{3, -1, 4, -9, 7}}));
  EXPECT_TRUE(doc.Games(2).empty());
  EXPECT_EQ(ConfigDocument().GetInt("Level0_max", 0), 0);
}

TEST(ConfigDocument, BadDocumentsNameTheSourceAndTheKey) {
  struct Case {
    const char* text;
    const char* key;
  };
  // The first two documents fail as a whole, so they have no key to name; searching for an empty
  // key always succeeds, and those rows check only the source name. 4294967296 is 2 to the 32nd, a
  // whole number too large for a 32-bit token.
  const Case cases[] = {
      {"not json", ""},
      {"[1, 2]", ""},
      {R"({"Level1": {}})", "\"Level1\""},
      {R"({"Level1": [[1, -1, 2], 3]})", "\"Level1\""},
      {R"({"Level2": [[1, "x"]]})", "\"Level2\""},
      {R"({"Level0": [[1.5]]})", "\"Level0\""},
      {R"({"Level0": [[4294967296]]})", "\"Level0\""},
      {R"({"Level0_max": "20"})", "\"Level0_max\""},
      {R"({"showAdsEveryNMatch": 2.5})", "\"showAdsEveryNMatch\""},
  };
  for (const Case& c : cases) {
    try {
      ConfigDocument::Parse(c.text, "bad.json");
      // ADD_FAILURE records the failure without leaving the loop, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ConfigError& error) {
      std::string message = error.what();
      EXPECT_NE(message.find("bad.json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.key), std::string::npos) << message;
    }
  }
  EXPECT_THROW(ConfigDocument::Load("/no/such/config.json"), ConfigError);
}

TEST(ConfigDocument, TheListsOfLevelsLeftOutAreNeitherKeptNorChecked) {
  // A run that regenerates level 2 replaces its list: a bad one there doesn't stop it.
  const std::string text =
      R"({"Level0_min": 1, "Level0": [[1, -1, 2, -5, 3]], "Level2": [["x"]], "Level2_max": 9})";
  // Without the third argument the string token in level 2 refuses the whole document, which shows
  // that the next call succeeds only because that level is left out.
  EXPECT_THROW(ConfigDocument::Parse(text, "in.json"), ConfigError);
  const int regenerated[] = {2};
  ConfigDocument doc = ConfigDocument::Parse(text, "in.json", regenerated);
  EXPECT_TRUE(doc.Games(2).empty());
  // The key itself is gone, not just its games, while other settings of the same level stay:
  // Level2_max still reads 9 below.
  EXPECT_FALSE(doc.Has("Level2"));
  EXPECT_EQ(doc.Games(0), (std::vector<TokenList>{{1, -1, 2, -5, 3}}));
  EXPECT_EQ(doc.GetInt("Level2_max", 0), 9);
}

TEST(ConfigDocument, WriteGivesEveryKeyAndRoundTrips) {
  ConfigDocument doc =
      ConfigDocument::Parse(R"({"Level0_duration": 90, "extra": [1], "Level0": [[9]]})", "in.json");
  // These lists replace whatever the document held, so the [[9]] parsed above must not appear in
  // the output.
  std::vector<TokenList> levels[3] = {
      {{3, -1, 4, -9, 7}, {9, -2, 5, -9, 4}}, {}, {{1, -1, 3, -9, 4}}};
  std::vector<std::string> missing;
  std::string text = doc.Write(levels, &missing);
  // Level0_duration is the one setting the input supplies, so 15 missing names mean 16 expected
  // settings in all. They are reported through the pointer and still written, as the Has checks
  // below confirm.
  EXPECT_EQ(missing.size(), 15u);  // all but Level0_duration
  ConfigDocument back = ConfigDocument::Parse(text, "out.json");
  EXPECT_EQ(back.GetInt("Level0_duration", 0), 90);
  EXPECT_TRUE(back.Has("Level2_maxresult"));
  EXPECT_TRUE(back.Has("showAdsEveryNMatch"));
  // A key the program has no setting for survives the round trip unchanged.
  EXPECT_EQ(back.GetJson("extra", ""), "[1]");
  for (int level = 0; level < 3; ++level) EXPECT_EQ(back.Games(level), levels[level]);
  // Fixes the layout as well as the values: one game on each line, indented by four spaces, with
  // the closing bracket indented by two.
  EXPECT_NE(text.find("\n    [3,-1,4,-9,7],\n    [9,-2,5,-9,4]\n  ]"), std::string::npos) << text;
}

// The level lists are read straight into tokens: the document answers as the JSON it was given.
TEST(ConfigDocument, ListsReadStraightAnswerAsTheirJson) {
  // The second text names Level1 twice, so the last list must win, and hides a Level0 inside
  // another object, where its 1.5 must be neither checked nor taken for a level.
  const char* texts[] = {
      R"({"Level0_min": 1, "Level0": [[3, -1, 4, -9, 7], [9, -2, 5, -9, 4]], "note": "x",
          "Level1": [], "Level2": [[2147483647], []], "Level2_max": 9})",
      R"({"Level1": [[5]], "a": {"Level0": [1.5]}, "Level1": [[6, -9, 6]]})",
      R"({"only": true})",
  };
  for (const char* text : texts) {
    // A plain parse by the JSON library serves as the reference. The ordered type keeps the keys
    // in their order of appearance, so comparing dumps also checks that the lists kept their
    // places.
    const auto json = nlohmann::ordered_json::parse(text);
    ConfigDocument doc = ConfigDocument::Parse(text, "in.json");
    EXPECT_EQ(doc.GetJsonConfig(), json.dump()) << text;
    for (int level = 0; level < 3; ++level) {
      const std::string key = "Level" + std::to_string(level);
      EXPECT_EQ(doc.Has(key), json.contains(key)) << text;
      EXPECT_EQ(doc.GetJson(key, "none"), json.contains(key) ? json[key].dump() : "none") << text;
      // A list isn't an integer, so the default comes back whether the key holds a list or is
      // absent.
      EXPECT_EQ(doc.GetInt(key, 7), 7) << text;
      EXPECT_EQ(doc.Games(level), json.contains(key) ? json[key].get<std::vector<TokenList>>()
                                                     : std::vector<TokenList>{})
          << text;
    }
  }
}

TEST(ConfigDocument, AListOfAnotherShapeIsNamedExactly) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Games are counted from 0: in the first row [1, 2] is game 0 and the object sits in game 1. The
  // last token is one below the smallest 32-bit integer.
  const Case cases[] = {
      {R"({"Level0": [[1, 2], [3, {"a": 1}]]})",
       R"(bad.json: "Level0" is not an array of arrays of integers: it holds a token that is not a 32-bit integer (game 1: {"a":1}))"},
      {R"({"Level1": [[1], 2]})",
       R"(bad.json: "Level1" is not an array of arrays of integers: it holds a game that is not an array (game 1))"},
      {R"({"Level0": [[1]], "Level2": 4})",
       R"(bad.json: "Level2" is not an array of arrays of integers: it is not an array)"},
      {R"({"Level0": [[-2147483649]]})",
       R"(bad.json: "Level0" is not an array of arrays of integers: it holds a token that is not a 32-bit integer (game 0: -2147483649))"},
  };
  for (const Case& c : cases) {
    // If nothing is thrown this text remains and the comparison below fails.
    std::string message = "accepted";
    try {
      ConfigDocument::Parse(c.text, "bad.json");
    } catch (const ConfigError& error) {
      message = error.what();
    }
    EXPECT_EQ(message, c.message) << c.text;
  }
}

TEST(ParseGameList, AcceptsOnlyArraysOfArraysOfIntegers) {
  // An empty array is a valid list with no games. The refusals below cover an object, a game that
  // isn't an array and text cut short, all reported as ConfigError.
  EXPECT_EQ(ParseGameList("[]", "x").size(), 0u);
  EXPECT_EQ(ParseGameList("[[1,-1,2,-9,3]]", "x")[0], (TokenList{1, -1, 2, -9, 3}));
  EXPECT_THROW(ParseGameList("{}", "x"), ConfigError);
  EXPECT_THROW(ParseGameList("[1]", "x"), ConfigError);
  EXPECT_THROW(ParseGameList("[[", "x"), ConfigError);
}
