/*
 * Tests the year listings built from a journal folder. ListStoredYears collects the year texts of
 * index file names. ListYearEntries turns one year's index into day lines of the form "dd.mm.yyyy
 * (Weekday)", listing only days that have text. ListAllEntries joins all years in date order. Each
 * test fills a fresh JournalDirectory through the Save helper, sometimes cuts or blocks files, and
 * compares the lines.
 */
#include "lists/year_lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/pass_test_support.h"

namespace velmo::lists {
namespace {

using store::Date;
using namespace store::testing;

TEST(ListStoredYears, SortedYearTextsOfIndexFilesOnly) {
  JournalDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  store::Result<std::vector<std::string>> years = ListStoredYears(context);
  ASSERT_TRUE(years.ok());
  // An empty folder yields a successful, empty list, not an error.
  EXPECT_TRUE(years->empty());

  // Index names count in upper and in lower case, but not with a .NEW suffix, and a month text
  // file does not count. The names are written out of order, so the sorted result cannot come from
  // directory order.
  for (const char* name : {"VLM_2001.IDX", "VLM_1995.IDX", "vlm_1996.idx", "VLM_1994.IDX",
                           "VLM_1994.IDX.NEW", "03_1994.TXT"}) {
    store::testing::WriteFileBytes(directory.path() + name, "");
  }
  // A folder that carries an index name is passed over.
  MakeFolder(directory.path() + "VLM_1999.IDX");
  years = ListStoredYears(context);
  ASSERT_TRUE(years.ok());
  EXPECT_EQ(*years, (std::vector<std::string>{"1994", "1995", "1996", "2001"}));
}

TEST(ListYearEntries, ListsDaysWithTextOnly) {
  JournalDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  Save(context, expected, Date{15, 4, 1994}, "b", 0);
  Save(context, expected, Date{5, 3, 1994}, "a", 0);
  // A mood alone gives no line. The 1995 entry below likewise leaves that year's index without a
  // single line.
  Save(context, expected, Date{6, 3, 1994}, "", 7);  // a mood but no text
  Save(context, expected, Date{1, 1, 1995}, "", 7);

  store::Result<DayLineCollection> lines = ListYearEntries(context, "VLM_1994.IDX");
  ASSERT_TRUE(lines.ok());
  EXPECT_EQ(lines->lines(),
            (std::vector<std::string>{"05.03.1994 (Samstag)", "15.04.1994 (Freitag)"}));
  // 1995 has an index but no text days, and 1980 has no index at all; both give a successful,
  // empty result.
  for (const char* empty_year : {"VLM_1995.IDX", "VLM_1980.IDX"}) {
    lines = ListYearEntries(context, empty_year);
    ASSERT_TRUE(lines.ok());
    EXPECT_TRUE(lines->empty()) << empty_year;
  }
}

TEST(ListAllEntries, AllYearsInDateOrder) {
  JournalDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  // The entries are saved out of date order, so the order of the lines must come from the listing
  // itself.
  Save(context, expected, Date{2, 1, 1995}, "c", 0);
  Save(context, expected, Date{31, 12, 1994}, "b", 0);
  Save(context, expected, Date{5, 3, 1994}, "a", 0);
  Save(context, expected, Date{9, 9, 2003}, "d", 0);
  // The folder with an index name is skipped here too, without failing the pass over all years.
  MakeFolder(directory.path() + "VLM_1999.IDX");
  // A short index is read as far as it goes: 2003 keeps January only.
  ResizeFile(store::IndexFileName(directory.path(), 2003), 32 * 31);
  Save(context, expected, Date{7, 1, 2003}, "e", 0);
  // After the second cut, the 7 January record lies within the part that is kept and is listed,
  // while 9 September's record is gone.
  ResizeFile(store::IndexFileName(directory.path(), 2003), 32 * 31);

  store::Result<DayLineCollection> lines = ListAllEntries(context);
  ASSERT_TRUE(lines.ok()) << lines.status().Describe();
  EXPECT_EQ(lines->lines(),
            (std::vector<std::string>{"05.03.1994 (Samstag)", "31.12.1994 (Samstag)",
                                      "02.01.1995 (Montag)", "07.01.2003 (Dienstag)"}));
}

// The day fields count 2100 as a leap year and name the day before from
// 1 March 2100 on; the lines go by the record's place in its year.
TEST(ListYearEntries, DatesOf2100ComeFromTheRecordsPlace) {
  JournalDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  Save(context, expected, Date{28, 2, 2100}, "a", 0);
  Save(context, expected, Date{1, 3, 2100}, "b", 0);
  Save(context, expected, Date{31, 12, 2100}, "c", 0);
  // The 2101 entry checks that the next year's lines follow those of 2100 in the list of all
  // years.
  Save(context, expected, Date{2, 1, 2101}, "d", 0);

  // 28 February (Sunday) and 1 March (Monday) are consecutive, so no 29 February lies between them
  // in the output.
  const std::vector<std::string> year_2100 = {"28.02.2100 (Sonntag)", "01.03.2100 (Montag)",
                                              "31.12.2100 (Freitag)"};
  store::Result<DayLineCollection> lines = ListYearEntries(context, "VLM_2100.IDX");
  ASSERT_TRUE(lines.ok());
  EXPECT_EQ(lines->lines(), year_2100);

  lines = ListAllEntries(context);
  ASSERT_TRUE(lines.ok());
  std::vector<std::string> all = year_2100;
  all.push_back("02.01.2101 (Sonntag)");
  EXPECT_EQ(lines->lines(), all);
}

}  // namespace
}  // namespace velmo::lists
