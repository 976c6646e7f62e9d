/*
 * Checks the UTF-8 helpers against byte strings spelled with hex escapes, so every expected offset
 * can be counted from the source. Validation is tried on well-formed and malformed sequences. The
 * other two tests cut, step and erase in a mixed string whose sequences are one to four bytes
 * long, which puts a boundary of each width in play.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, ValidatesWellFormedTextOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"PLAYERNAME:Anna", true},
      {"\xC3\xA9", true},           // é
      {"\xE2\x82\xAC", true},       // €
      {"\xF0\x9F\x99\x82", true},   // an emoji
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC3", false},              // cut short
      {"\x80", false},              // a lone continuation
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xFF", false},
      {"a\xE2\x82", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(base::IsValidUtf8(text), valid) << testing::PrintToString(text);
  }
}

TEST(Utf8, CutsNeverSplitASequence) {
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82z";  // a é € emoji z
  EXPECT_EQ(base::CountCodePoints(mixed), 5u);
  EXPECT_EQ(base::TruncateCodePoints(mixed, 0), "");
  EXPECT_EQ(base::TruncateCodePoints(mixed, 2), "a\xC3\xA9");
  EXPECT_EQ(base::TruncateCodePoints(mixed, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82");
  EXPECT_EQ(base::TruncateCodePoints(mixed, 9), mixed);
  // Every budget from 0 to 11 bytes is tried, so each possible cut inside a sequence comes up.
  // Budgets 4 and 5 end inside the three bytes of the euro sign, which starts at offset 3, so both
  // must fall back to 3 bytes.
  for (std::size_t bytes = 0; bytes <= mixed.size(); ++bytes) {
    const auto cut = base::TruncateBytes(mixed, bytes);
    EXPECT_LE(cut.size(), bytes);
    EXPECT_TRUE(base::IsValidUtf8(cut)) << bytes;
  }
  EXPECT_EQ(base::TruncateBytes(mixed, 4), "a\xC3\xA9");
}

TEST(Utf8, StepsAndErasesWholeCodePoints) {
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82z";  // a é € emoji z
  // The sequence lengths 1, 2, 3, 4 and 1 add up to these offsets; changing the string means
  // recomputing them.
  const std::vector<std::size_t> starts = {0, 1, 3, 6, 10, 11};        // the end included
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_EQ(base::NextCodePoint(mixed, starts[i - 1]), starts[i]);
    EXPECT_EQ(base::PreviousCodePoint(mixed, starts[i]), starts[i - 1]);
  }
  // From inside a sequence, or past the end: the nearest boundary, never out of the text.
  EXPECT_EQ(base::NextCodePoint(mixed, 7), 10u);
  EXPECT_EQ(base::PreviousCodePoint(mixed, 8), 6u);
  EXPECT_EQ(base::PreviousCodePoint(mixed, 99), 10u);
  EXPECT_EQ(base::NextCodePoint(mixed, 99), mixed.size());
  EXPECT_EQ(base::PreviousCodePoint(mixed, 0), 0u);

  std::string text = "a\xF0\x9F\x99\x82";
  ASSERT_TRUE(base::EraseLastCodePoint(text));
  EXPECT_EQ(text, "a");
  ASSERT_TRUE(base::EraseLastCodePoint(text));
  EXPECT_EQ(text, "");
  // Nothing is left to erase, and the return value says so.
  EXPECT_FALSE(base::EraseLastCodePoint(text));
}
