// The saved layout of the main window's bars as text, and the lines of a first layout.
#include "app/ui/BarLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(BarLayout, PlacesComeBackAsTheyWereWritten) {
  const std::vector<BarPlace> places = {{59392, BarPlace::kTop, 0, true},
                                        {2554, BarPlace::kTop, 1, false},
                                        {2529, BarPlace::kTop, 1, true},
                                        {2006, BarPlace::kBottom, 0, true}};
  const std::string text = FormatBarLayout(places);
  EXPECT_EQ(text, "59392:T:0:1;2554:T:1:0;2529:T:1:1;2006:B:0:1");
  const auto back = ParseBarLayout(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, places);
}

TEST(BarLayout, AnythingElseLeavesTheDefaultLayout) {
  const char* const refused[] = {"", "not a state at all", "AAAA/wAAAAD9AAAAAAAABk0AAAHe",  // an older form
                                 "2006:X:0:1", "2006:T:-1:1", "2006:T:65:1", "2006:T:0:2", "2006:T:0",
                                 "2006:TT:0:1", "x:T:0:1", "2006:T:0:1:5", "2006::0:1", ":T:0:1",
                                 "2006:T:0:1;", ";2006:T:0:1", "2006:T: 0:1", "2006:T:99999999999:1"};
  for (const char* text : refused) EXPECT_FALSE(ParseBarLayout(text).has_value()) << text;
  EXPECT_FALSE(ParseBarLayout(std::string(5000, '1')).has_value());
}

TEST(BarLayout, LinesBreakWhereTheNextBarWouldNotFit) {
  struct Case {
    std::vector<int> widths;
    int room;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {{355, 764, 253, 185}, 800, {0, 1, 2, 2}},   // the English bars in the default width
      {{355, 764, 253, 185}, 1600, {0, 0, 0, 0}},  // a wide screen holds them all
      {{300, 500}, 800, {0, 0}},                   // exactly the room
      {{900, 100}, 800, {0, 1}},                   // wider than the room: a line of its own
      {{100, 900, 100}, 800, {0, 1, 2}},
      {{500, 0, 400}, 800, {0, 0, 1}},             // a hidden bar stays where it is met
      {{}, 800, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitBarLines(c.widths, c.room), c.lines) << c.widths.size() << " " << c.room;
}

}  // namespace
