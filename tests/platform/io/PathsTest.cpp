// Names as the program's message lines show them.
#include <gtest/gtest.h>

#include <string>

#include "platform/io/Paths.h"

namespace {

TEST(Paths, PrintableNamesEscapeControlsStrayBytesAndBackslashes) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"/out/song.mmf", "/out/song.mmf"},
      {"a\nTrillot: forged.mid", "a\\nTrillot: forged.mid"},
      {"tab\there\rand\x1b[31mred", "tab\\there\\rand\\x1b[31mred"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7F", "del\\x7f"},
      // Bytes of UTF-8 characters are no control characters.
      {"\xE6\xAD\x8C.mid", "\xE6\xAD\x8C.mid"},
      {"\xC2\xA0nbsp \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF", "\xC2\xA0nbsp \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF"},
      // The C1 controls are, as their two bytes: U+009B starts a terminal's commands.
      {"csi\xC2\x9B" "2Jnel\xC2\x85pad\xC2\x80", "csi\\xc2\\x9b2Jnel\\xc2\\x85pad\\xc2\\x80"},
      // Bytes that are no UTF-8 stand for themselves.
      {"stray\x80lead\xFF", "stray\\x80lead\\xff"},
      {"overlong\xC0\xAF", "overlong\\xc0\\xaf"},
      {"surrogate\xED\xA0\x80", "surrogate\\xed\\xa0\\x80"},
      {"above\xF4\x90\x80\x80", "above\\xf4\\x90\\x80\\x80"},
      {"cut\xE6\xAD", "cut\\xe6\\xad"},
      {"cut\xE6\xAD.mid", "cut\\xe6\\xad.mid"},
      // A backslash is doubled, so that no name reads as another's escape.
      {"back\\slash", "back\\\\slash"},
      {"a\\nb", "a\\\\nb"},
      {"a\\x0a", "a\\\\x0a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(platform::PrintableName(c.name), c.shown);
  }
}

}  // namespace
