// The passes in 2100: the day count gives that year a 29 February the index
// has not, so from March on a record's day field names the day before. The
// passes file a record under its month by its place in the year index; a
// first of the month filed by its day field would be read from the month
// before and damaged.
#include <gtest/gtest.h>

#include "store/cipher_pass.h"
#include "store/pass_test_support.h"
#include "store/reorganise.h"
#include "store/store_format.h"
#include "store/year_files.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using namespace testing;

// Entries on both sides of the phantom day and on the first and last days
// of March and December, each saved twice so that the month files hold
// dead blocks for a pass to drop.
ExpectedEntries BuildStore2100(const StoreContext& context) {
  ExpectedEntries expected;
  const Date days[] = {{27, 2, 2100}, {28, 2, 2100},  {1, 3, 2100},   {2, 3, 2100},
                       {31, 3, 2100}, {1, 12, 2100}, {31, 12, 2100}, {30, 11, 2100}};
  int8_t mood = -4;
  for (const Date& day : days) {
    Save(context, expected, day, "alt " + std::to_string(day.day), 0);
    Save(context, expected, day,
         testing::SampleText(day.day * 13 + day.month, 40 + day.day) + " am " +
             std::to_string(day.day) + "." + std::to_string(day.month),
         mood++);
  }
  return expected;
}

TEST(Year2100Passes, ReorganisationKeepsEveryEntryOfMarchAndDecember) {
  JournalDirectory directory;
  StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected = BuildStore2100(context);
  // The day field of 1 March 2100 names the phantom 29 February.
  Result<std::vector<IndexRecord>> records =
      ReadYearIndex(velmo::testing::TestFiles(), IndexFileName(directory.path(), 2100));
  ASSERT_TRUE(records.ok());
  EXPECT_EQ(DateOfDayNumber((*records)[DayIndexInYear(Date{1, 3, 2100})].day),
            (Date{29, 2, 2100}));

  Status status = Reorganise(context);
  ASSERT_TRUE(status.ok()) << status.Describe();
  testing::ExpectStoreIntact(directory.path(), expected, "after reorganising");
  // Each month file holds exactly its own live blocks.
  for (int month : {2, 3, 11, 12}) {
    std::string wanted;
    for (const auto& [date, saved] : expected) {
      const auto& [y, m, d] = date;
      if (m == month) wanted += saved.text;
    }
    EXPECT_EQ(ReadFileBytes(TextFileName(directory.path(), month, 2100)), wanted) << month;
  }
}

TEST(Year2100Passes, PasswordChangesKeepEveryEntryOfMarchAndDecember) {
  JournalDirectory directory;
  StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected = BuildStore2100(context);
  for (const std::string password : {"Rose", "ganz anders!", ""}) {
    SCOPED_TRACE("to \"" + password + "\"");
    Status status = ChangePassword(context, password);
    ASSERT_TRUE(status.ok()) << status.Describe();
    testing::ExpectStoreIntact(directory.path(), expected, "after the change");
  }
}

}  // namespace
}  // namespace velmo::store
