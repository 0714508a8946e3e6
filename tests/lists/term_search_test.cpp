#include "lists/term_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "codepage/national_upper_case.h"
#include "store/pass_test_support.h"
#include "codepage/codepage.h"

namespace velmo::lists {
namespace {

using store::Date;
using namespace store::testing;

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

// The matcher compares sixteen places at a time in long texts: it must agree
// with a plain search of the folded text at every place, the last ones and
// those around each block of sixteen included, and for terms whose first or
// last letter has a lower-case form or none.
TEST(TermMatcher, AgreesWithASearchOfTheFoldedTextInLongTexts) {
  const std::string terms[] = {"a", "ab", "Mai", "über", "ÄRGER", "ß", "x y", "é1", "Maß",
                               std::string(40, 'q') + "ö"};
  std::mt19937 random(11);
  const std::string letters = Cp850("aAbBmMiIüÜöÄäßé1xyqQ ");
  for (const std::string& utf8_term : terms) {
    const std::string term = Cp850(utf8_term);
    const std::string upper_term = store::NationalUpperCase(term);
    TermMatcher matcher(term);
    for (size_t length : {size_t{15}, size_t{16}, size_t{17}, size_t{31}, size_t{100}, size_t{8191}}) {
      for (int round = 0; round < 40; ++round) {
        std::string text(length, '.');
        for (char& c : text) c = random() % 3 == 0 ? letters[random() % letters.size()] : '.';
        // Half of the texts hold the term, in any case, at a place that
        // often lies near the end or a block boundary.
        if (round % 2 == 0 && term.size() <= length) {
          size_t places = length - term.size() + 1;
          size_t at = round % 4 == 0 ? places - 1 - random() % std::min<size_t>(places, 17)
                                     : random() % places;
          for (size_t i = 0; i < term.size(); ++i) {
            char c = term[i];
            if (random() % 2 == 0) c = static_cast<char>(store::NationalUpperCase(static_cast<uint8_t>(c)));
            text[at + i] = c;
          }
        }
        const bool wanted = store::NationalUpperCase(text).find(upper_term) != std::string::npos;
        ASSERT_EQ(matcher.Matches(text), wanted)
            << "term \"" << utf8_term << "\", length " << length << ", round " << round;
      }
    }
  }
}

// Where the processor allows, the matcher also compares thirty-two places
// at a time: the term at every place of texts around one and two such
// blocks, as written and in the other case, and nowhere when one letter is
// off.
TEST(TermMatcher, FindsTheTermAtEveryPlaceAroundBlocksOfThirtyTwo) {
  const std::string term = Cp850("Bäume");
  const std::string other_case = Cp850("bÄUME");
  const std::string off_by_one = Cp850("Bäumf");
  TermMatcher matcher(term);
  for (size_t length = term.size(); length <= 70; ++length) {
    for (size_t at = 0; at + term.size() <= length; ++at) {
      for (const std::string* put : {&term, &other_case, &off_by_one}) {
        std::string text(length, 'e');
        text.replace(at, put->size(), *put);
        EXPECT_EQ(matcher.Matches(text), put != &off_by_one)
            << "length " << length << ", place " << at << ", " << *put;
      }
    }
  }
}

TEST(FindTermInYear, FindsEachDayOnceInPackedEncipheredAndPlainEntries) {
  JournalDirectory directory;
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
    JournalDirectory directory;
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
  JournalDirectory directory;
  const std::string key(1, 'A');
  store::StoreContext context = ContextIn(directory.path());
  store::StoreContext keyed = context;
  keyed.password = key;
  ExpectedEntries expected;
  Save(keyed, expected, Date{2, 3, 1994}, ", (", 0);  // "mai" once enciphered with "A"
  Save(context, expected, Date{1, 5, 1994}, std::string(300, '-'), 0);
  ResizeFile(store::TextFileName(directory.path(), 5, 1994), 100);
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
  JournalDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  EXPECT_EQ(FindTermInYear(context, "x", "VLM_1994.IDX").status().error(), ENOENT);
  Save(context, expected, Date{1, 7, 2000}, "x", 0);
  RemoveFile(store::TextFileName(directory.path(), 7, 2000));
  store::Result<DayLineCollection> found = FindTermInYear(context, "x", "VLM_2000.IDX");
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found->empty());
}

// From 1 March 2100 on the day fields name the day before; the search takes
// the date, and with it the month file, from the record's place instead.
TEST(FindTermInYear, ReadsTheEntriesOf2100FromTheirOwnMonths) {
  JournalDirectory directory;
  store::StoreContext context = ContextIn(directory.path());
  context.use_compression = true;
  ExpectedEntries expected;
  Save(context, expected, Date{28, 2, 2100}, "Ein Tag im Februar", 0);
  Save(context, expected, Date{1, 3, 2100}, "Ein Tag im Maerz", 0);
  Save(context, expected, Date{31, 12, 2100}, "Silvestertag", 0);

  store::Result<DayLineCollection> found = FindTermInYear(context, "tag", "VLM_2100.IDX");
  ASSERT_TRUE(found.ok()) << found.status().Describe();
  EXPECT_EQ(found->lines(), (std::vector<std::string>{"28.02.2100 (Sonntag)",
                                                      "01.03.2100 (Montag)",
                                                      "31.12.2100 (Freitag)"}));
  found = FindTermInYear(context, "maerz", "VLM_2100.IDX");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->lines(), std::vector<std::string>{"01.03.2100 (Montag)"});
}

}  // namespace
}  // namespace velmo::lists
