/*
 * Checks that UTF-8 is judged strictly and cut only between whole sequences, whether the limit
 * counts characters or bytes.
 */
#include "net/utf8.h"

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
    // PrintToString escapes the bytes that are not valid text, so a failing row stays readable.
    EXPECT_EQ(net::IsValidUtf8(text), valid) << testing::PrintToString(text);
  }
}

TEST(Utf8, CutsNeverSplitASequence) {
  // The sequences take 1, 2, 3, 4 and 1 bytes: five characters in eleven bytes.
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82z";  // a é € emoji z
  EXPECT_EQ(net::CountCodePoints(mixed), 5u);
  EXPECT_EQ(net::TruncateCodePoints(mixed, 0), "");
  EXPECT_EQ(net::TruncateCodePoints(mixed, 2), "a\xC3\xA9");
  EXPECT_EQ(net::TruncateCodePoints(mixed, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82");
  EXPECT_EQ(net::TruncateCodePoints(mixed, 9), mixed);
  // Tries each byte limit from none to the whole text, so a cut falls at every place inside a
  // sequence.
  for (std::size_t bytes = 0; bytes <= mixed.size(); ++bytes) {
    const auto cut = net::TruncateBytes(mixed, bytes);
    EXPECT_LE(cut.size(), bytes);
    EXPECT_TRUE(net::IsValidUtf8(cut)) << bytes;
  }
  // The first two characters take three bytes and the next needs three more, so a limit of four
  // leaves one byte unused.
  EXPECT_EQ(net::TruncateBytes(mixed, 4), "a\xC3\xA9");
}
