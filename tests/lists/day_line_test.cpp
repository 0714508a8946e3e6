#include "lists/day_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

// A date's line is kept as the date and written when looked at: it must read,
// sort and give way exactly as its text would, beside texts of the same and
// of other dates, for dates of four year digits and for those written
// otherwise (fewer or more digits, a day of no month) alike.
TEST(DayLineCollection, ADateAddedAsDayReadsSortsAndGivesWayAsItsText) {
  struct Day {
    store::Date date;
    int weekday;
  };
  const Day days[] = {
      {{5, 3, 1994}, 6},    {{1, 1, 1000}, 3},   {{31, 12, 9999}, 5},  {{1, 1, 10000}, 6},
      {{5, 3, 999}, 2},     {{0, 3, 1994}, 0},   {{40, 2, 1994}, 9},   {{9, 9, 2100}, -1},
      {{28, 2, 2100}, 7},   {{1, 3, 2100}, 1},   {{31, 12, 1999}, 5},  {{1, 1, 2000}, 6},
  };
  auto text_of = [](const Day& day) {
    char line[kDayLineRoom];
    return std::string(line, FormatDayLine(day.date, day.weekday, line));
  };
  for (const Day& day : days) {
    DayLineCollection one;
    one.AddDay(day.date, day.weekday);
    EXPECT_EQ(one[0], text_of(day))
        << day.date.day << "." << day.date.month << "." << day.date.year;
  }

  // Each date twice in a shuffled batch, once as a date and once as a text
  // that differs behind the key: whichever came first stays.
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    struct Item {
      size_t day;
      bool as_day;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < std::size(days); ++i) {
      items.push_back({i, true});
      items.push_back({i, false});
    }
    std::shuffle(items.begin(), items.end(), random);
    DayLineCollection batch;
    DayLineCollection inserted;
    for (size_t i = 0; i < items.size(); ++i) {
      const Day& day = days[items[i].day];
      const std::string text = items[i].as_day ? text_of(day) : text_of(day) + " Text";
      if (items[i].as_day) {
        batch.AddDay(day.date, day.weekday);
      } else {
        batch.Add(text);
      }
      inserted.Insert(text);
      // Now and then the batch is looked at midway, and then goes on.
      if (i % 7 == 6) {
        EXPECT_EQ(batch.lines(), inserted.lines()) << "round " << round;
      }
    }
    EXPECT_EQ(batch.lines(), inserted.lines()) << "round " << round;
    EXPECT_FALSE(batch.Insert(text_of(days[0]) + " später"));
  }
}

}  // namespace
}  // namespace velmo::lists
