// Names as the program's message lines show them.
#include <gtest/gtest.h>

#include <string>

#include "platform/io/Paths.h"

namespace {

TEST(Paths, PrintableNamesEscapeControlCharacters) {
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
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(platform::PrintableName(c.name), c.shown);
  }
}

}  // namespace
