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

// Lines added as a batch are sorted once, when the collection is next looked
// at, and come out as if inserted one by one: the first line of a date stays,
// wherever the batch put the others.
TEST(DayLineCollection, ABatchEndsAsIfInsertedLineByLine) {
  const char* const batch[] = {"15.04.1995 (erste)", "05.03.1994 (erste)", "15.04.1995 (zweite)",
                               "01.01.1995 (erste)", "05.03.19",           "05.03.1994 (zweite)"};
  DayLineCollection added;
  DayLineCollection inserted;
  for (const char* line : batch) {
    added.Add(line);
    inserted.Insert(line);
  }
  EXPECT_EQ(added.size(), 4u);
  EXPECT_EQ(added.lines(), inserted.lines());
  EXPECT_EQ(added[1], "05.03.1994 (erste)");

  // Inserting after a batch sees the batch's lines; a later batch keeps the
  // lines already there.
  EXPECT_FALSE(added.Insert("01.01.1995 (dritte)"));
  EXPECT_TRUE(added.Insert("02.01.1995 (erste)"));
  added.Add("02.01.1995 (zweite)");
  added.Add("31.12.1994 (erste)");
  EXPECT_EQ(added.lines(),
            (std::vector<std::string>{"05.03.19", "05.03.1994 (erste)", "31.12.1994 (erste)",
                                      "01.01.1995 (erste)", "02.01.1995 (erste)",
                                      "15.04.1995 (erste)"}));
}

}  // namespace
}  // namespace velmo::lists
