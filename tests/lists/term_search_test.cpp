#include "lists/term_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/pass_test_support.h"
#include "toolkit/terminal/codepage.h"

namespace velmo::lists {
namespace {

using store::Date;
using store::testing::ContextIn;
using store::testing::ExpectedEntries;
using store::testing::ProgramDirectory;
using store::testing::Save;

std::string Cp850(std::string_view utf8) { return tk::Cp850FromUtf8(utf8); }

TEST(TermMatcher, FoldsOnlyTheNationalLetters) {
  struct Case {
    const char* term;
    std::string text;
    bool found;
  };
  const Case cases[] = {
      {"mai", "Im Mai war es warm", true},
      {"mai", "im mai", true},
      {"mai", "MAI", true},
      {"MAI", "mai", true},
      {"über", "ÜBER ALLES", true},
      {"ÜBER", "über", true},
      {"Ärger", "viel ärger", true},
      {"strasse", "Straße", false},
      {"straße", "STRAßE", true},
      {"é", "É", false},
      {"Mai ", "im Mai", false},
      {"Mai ", "Mai und Juni", true},
      {" Mai", "Mai", false},
      {"ab", "a\r\nb", false},
      {"", "alles", false},
      {"langer Begriff", "lang", false},
      {"Ende", std::string("Anfang\0Ende", 11), false},
  };
  for (const Case& c : cases) {
    TermMatcher matcher(Cp850(c.term));
    EXPECT_EQ(matcher.Matches(Cp850(c.text)), c.found)
        << "term \"" << c.term << "\" in \"" << c.text << "\"";
  }
}

TEST(FindTermInYear, FindsEachDayOnceInPackedEncipheredAndPlainEntries) {
  ProgramDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  context.password = "Geheim";
  context.use_compression = true;
  Save(context, expected, Date{20, 5, 1994}, Cp850("Im Mai, im MAI, immer im mai."), 0);
  context.use_compression = false;
  Save(context, expected, Date{3, 2, 1994}, Cp850("Schnee statt Mai"), 0);
  context.password = "";
  Save(context, expected, Date{9, 9, 1994}, Cp850("Maibaum"), 0);
  Save(context, expected, Date{10, 9, 1994}, Cp850("Juni"), 0);
  Save(context, expected, Date{11, 9, 1994}, Cp850("früher Mai"), 0);
  Save(context, expected, Date{11, 9, 1994}, "", 0);  // its text was emptied since

  context.password = "Geheim";
  store::Result<DayLineCollection> found = FindTermInYear(context, "mai", "VLM_1994.IDX");
  ASSERT_TRUE(found.ok()) << found.status().Describe();
  const std::vector<std::string> wanted = {"03.02.1994 (Donnerstag)", "20.05.1994 (Freitag)",
                                           "09.09.1994 (Freitag)"};
  EXPECT_EQ(found->lines(), wanted);

  // Enciphered with another password the entries are simply not found.
  context.password = "anders";
  found = FindTermInYear(context, "mai", "VLM_1994.IDX");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->lines(), std::vector<std::string>{"09.09.1994 (Freitag)"});

  found = FindTermInYear(context, std::string(255, 'x'), "VLM_1994.IDX");
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found->empty());
}

TEST(FindTermInYear, SearchesAFullEntryUpToItsLastByte) {
  for (bool compress : {false, true}) {
    ProgramDirectory directory;
    store::StoreContext context = ContextIn(directory.path());
    context.use_compression = compress;
    ExpectedEntries expected;
    std::string text = store::testing::SampleText(7, 8191 - 4) + "Ende";
    ASSERT_EQ(text.size(), 8191u);
    Save(context, expected, Date{1, 7, 2000}, text, 0);
    store::Result<DayLineCollection> found = FindTermInYear(context, "ENDE", "VLM_2000.IDX");
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 1u) << (compress ? "packed" : "plain");
    found = FindTermInYear(context, "Ende ", "VLM_2000.IDX");
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found->empty()) << (compress ? "packed" : "plain");
  }
}

// Entries the day window would not show are not searched: a locked one
// (its stored bytes here spell the term) and one whose block runs into a
// later day's.
TEST(FindTermInYear, SkipsLockedEntriesAndBlocksThatAreNotWhole) {
  ProgramDirectory directory;
  const std::string key(1, 'A');
  store::StoreContext context = ContextIn(directory.path());
  store::StoreContext keyed = context;
  keyed.password = key;
  ExpectedEntries expected;
  Save(keyed, expected, Date{2, 3, 1994}, ", (", 0);  // "mai" once enciphered with "A"
  Save(context, expected, Date{1, 5, 1994}, std::string(300, '-'), 0);
  std::filesystem::resize_file(store::TextFileName(directory.path(), 5, 1994), 100);
  // Long enough that 1.5's block no longer reaches past the end.
  Save(context, expected, Date{17, 5, 1994}, "Mai" + std::string(300, '-'), 0);

  store::Result<DayLineCollection> found = FindTermInYear(context, "mai", "VLM_1994.IDX");
  ASSERT_TRUE(found.ok()) << found.status().Describe();
  EXPECT_EQ(found->lines(), std::vector<std::string>{"17.05.1994 (Dienstag)"});
  // With the key the locked entry is an entry like any other.
  found = FindTermInYear(keyed, ", (", "VLM_1994.IDX");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->lines(), std::vector<std::string>{"02.03.1994 (Mittwoch)"});
}

TEST(FindTermInYear, MissingIndexIsAnErrorMissingTextFileHoldsNothing) {
  ProgramDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  EXPECT_EQ(FindTermInYear(context, "x", "VLM_1994.IDX").status().error(), ENOENT);
  Save(context, expected, Date{1, 7, 2000}, "x", 0);
  std::remove(store::TextFileName(directory.path(), 7, 2000).c_str());
  store::Result<DayLineCollection> found = FindTermInYear(context, "x", "VLM_2000.IDX");
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found->empty());
}

}  // namespace
}  // namespace velmo::lists
