// Reading text files as UTF-8 or Windows-1252, and writing them back the same way.

#include "core/text/codepage.h"

#include <gtest/gtest.h>

namespace quendra::core {
namespace {

TEST(Codepage, DecodeTextFileTellsUtf8FromWindows1252) {
  struct Case {
    const char* bytes;
    bool utf8;
    const char* text;
  } cases[] = {
      {"plain ASCII", false, "plain ASCII"},
      {"\xC3\xA5 \xE2\x82\xAC \xC2\xA0", true, "\xE5 \x80 \xA0"},  // å, euro sign, no-break space
      {"\xEF\xBB\xBFxyz", true, "xyz"},                            // byte-order mark alone
      {"\xE5r", false, "\xE5r"},                                   // Windows-1252 "år"
      {"\xC0\xAF", false, "\xC0\xAF"},                             // overlong: not UTF-8
      {"\xED\xA0\x80", false, "\xED\xA0\x80"},                     // a surrogate: not UTF-8
      {"\xC3\xA5\xE5", false, "\xC3\xA5\xE5"},                     // mixed: not UTF-8
  };
  for (const Case& c : cases) {
    DecodedText d = DecodeTextFile(c.bytes);
    EXPECT_EQ(d.utf8, c.utf8) << c.bytes;
    EXPECT_EQ(d.text, c.text) << c.bytes;
    EXPECT_TRUE(d.unconvertibleLines.empty()) << c.bytes;
  }
}

TEST(Codepage, UnconvertibleCharactersAreListedByLine) {
  // Line 2 (after CR LF) and line 4 (after a lone CR and a LF) hold characters
  // Windows-1252 lacks; line 4 twice, listed once.
  DecodedText d = DecodeTextFile("\xC3\xA5\r\n\xE2\x9C\x93\rok\n\xF0\x9F\x98\x80\xE2\x9C\x93");
  EXPECT_TRUE(d.utf8);
  EXPECT_EQ(d.text, "\xE5\r\n?\rok\n??");
  EXPECT_EQ(d.unconvertibleLines, (std::vector<int>{2, 4}));
}

TEST(Codepage, EncodeTextFileWritesTheEncodingItWasReadIn) {
  const std::string utf8 = "Hvorn\xC3\xA5r \xE2\x82\xAC\r\n";
  DecodedText d = DecodeTextFile(utf8);
  EXPECT_EQ(EncodeTextFile(d.text, d.utf8), utf8);
  EXPECT_EQ(EncodeTextFile("\xE5", false), "\xE5");
}

}  // namespace
}  // namespace quendra::core
