#include "lists/day_line.h"

#include <gtest/gtest.h>

namespace velmo::lists {
namespace {

TEST(DayLine, ReadsDayMonthYearAndWeekday) {
  EXPECT_EQ(DayLine({5, 3, 1994}), "05.03.1994 (Samstag)");
  EXPECT_EQ(DayLine({1, 1, 1981}), "01.01.1981 (Donnerstag)");
  EXPECT_EQ(DayLine({1, 1, 1981}).size(), 23u);
  EXPECT_EQ(DayLine({31, 12, 2099}), "31.12.2099 (Donnerstag)");
}

TEST(DayLineCollection, SortsByDateAcrossYearsAndKeepsOneLinePerDate) {
  const store::Date inserted[] = {{15, 4, 1995}, {5, 3, 1994}, {1, 1, 1995}, {31, 12, 1994},
                                  {5, 3, 1994},  {15, 4, 1994}, {2, 3, 1994}};
  DayLineCollection lines;
  int added = 0;
  for (const store::Date& date : inserted) added += lines.Insert(DayLine(date)) ? 1 : 0;
  EXPECT_EQ(added, 6);
  const std::vector<std::string> wanted = {
      "02.03.1994 (Mittwoch)", "05.03.1994 (Samstag)", "15.04.1994 (Freitag)",
      "31.12.1994 (Samstag)",  "01.01.1995 (Sonntag)", "15.04.1995 (Samstag)"};
  EXPECT_EQ(lines.lines(), wanted);
}

// The key is the date alone: two texts of the same date are one line, and a
// line too short for a whole key sorts before the longer keys it begins.
TEST(DayLineCollection, ComparesTheKeyOnly) {
  DayLineCollection lines;
  EXPECT_TRUE(lines.Insert("05.03.1994 (Samstag)"));
  EXPECT_FALSE(lines.Insert("05.03.1994 (anders)"));
  EXPECT_EQ(DayLineSortKey("05.03.1994 (Samstag)"), "19940305");
  EXPECT_EQ(DayLineSortKey("05.03.19"), "190305");
  EXPECT_TRUE(lines.Insert("05.03.19"));
  EXPECT_EQ(lines[0], "05.03.19");
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace velmo::lists
