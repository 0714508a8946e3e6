#include "store/index_files.h"

#include <gtest/gtest.h>

#include "store/store_format.h"

namespace velmo::store {
namespace {

// In 1978-2099 a record's place and its day field name the same day; the
// lists may take either there. Record 365 of a common year is the one whose
// day field names a day (1 January of the next year) that is not its own.
TEST(DateOfIndexRecord, AgreesWithTheDayFieldsUpTo2099) {
  for (int year = 1978; year <= 2099; ++year) {
    for (int index = 0; index < kRecordsPerYear; ++index) {
      const Date by_day_field = DateOfDayNumber(FreshIndexRecord(year, index).day);
      if (index == 365 && !IsLeapYear(year)) {
        ASSERT_EQ(by_day_field, (Date{1, 1, year + 1}));
        ASSERT_EQ(DateOfIndexRecord(year, index), std::nullopt) << year;
        continue;
      }
      ASSERT_EQ(DateOfIndexRecord(year, index), by_day_field) << year << " record " << index;
    }
  }
}

TEST(DateOfIndexRecord, FollowsTheGregorianYearFrom2100On) {
  struct Case {
    int year;
    int index;
    std::optional<Date> date;
  };
  const Case cases[] = {
      {2100, 58, Date{28, 2, 2100}}, {2100, 59, Date{1, 3, 2100}},   {2100, 364, Date{31, 12, 2100}},
      {2100, 365, std::nullopt},     {2104, 59, Date{29, 2, 2104}},  {2104, 365, Date{31, 12, 2104}},
      {2000, 59, Date{29, 2, 2000}}, {2157, 0, Date{1, 1, 2157}},    {2100, 366, std::nullopt},
      {2100, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateOfIndexRecord(c.year, c.index), c.date) << c.year << " record " << c.index;
  }
  // A name without a year leaves only the day field.
  EXPECT_EQ(DateOfIndexRecord(std::nullopt, 59, FreshIndexRecord(1994, 59).day), (Date{1, 3, 1994}));
  EXPECT_EQ(DateOfIndexRecord(2100, 59, FreshIndexRecord(2100, 59).day), (Date{1, 3, 2100}));
}

TEST(YearOfIndexName, FourDigitsOrNothing) {
  EXPECT_EQ(YearOfIndexName("VLM_2100.IDX"), 2100);
  EXPECT_EQ(YearOfIndexName("vlm_0994.idx"), 994);
  EXPECT_EQ(YearOfIndexName("VLM_19x4.IDX"), std::nullopt);
  EXPECT_EQ(YearOfIndexName("VLM_19"), std::nullopt);
}

}  // namespace
}  // namespace velmo::store
