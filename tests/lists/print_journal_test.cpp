#include "lists/print_journal.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "store/pass_test_support.h"
#include "codepage/codepage.h"

namespace velmo::lists {
namespace {

using store::Date;
using store::testing::ExpectedEntries;
using store::testing::JournalDirectory;

const std::string kRule(70, '=');

// A journal whose entries were all last saved on 12 March 1994.
class PrintJournalTest : public ::testing::Test {
 protected:
  PrintJournalTest() : context_(store::testing::ContextIn(directory_.path())) {
    context_.today = store::DayNumberOf(12, 3, 1994);
  }

  void Save(Date date, const std::string& text, int8_t mood) {
    store::testing::Save(context_, saved_, date, text, mood);
  }

  std::string Print(const char* from, const char* to, const char* margin = "",
                    const char* page_length = "66") {
    StringPrintSink sink;
    PrintResult result = PrintJournal(context_, from, to, margin, page_length, sink);
    EXPECT_EQ(result.outcome, PrintOutcome::kDone) << result.status.Describe();
    return sink.bytes();
  }

  // Separator, header and separator of an entry, each ended by CR LF.
  static std::string Header(const std::string& margin, const char* date, const char* mood) {
    return margin + kRule + "\r\n" + margin + tk::Cp850FromUtf8("Tagebuch-Eintrag für den ") +
           date + " (Stand: 12. 3.1994), Stimmung: " + mood + "\r\n" + margin + kRule + "\r\n";
  }

  JournalDirectory directory_;
  store::StoreContext context_;
  ExpectedEntries saved_;
};

TEST_F(PrintJournalTest, OneDayReadsAsTheHeaderAndTheText) {
  Save({5, 3, 1994}, "Erste Zeile\r\nzweite Zeile", -3);
  std::string out = Print("5.3.1994", "05.03.1994");
  EXPECT_EQ(out, Header("", " 5. 3.1994", " -3") + "Erste Zeile\r\nzweite Zeile");
  // The header line in code page 850 bytes, exactly as on paper.
  std::string header_line = out.substr(72, out.find("\r\n", 72) - 72);
  EXPECT_EQ(header_line.size(), 70u);
  EXPECT_EQ(static_cast<uint8_t>(header_line[18]), 0x81);  // ü
  EXPECT_EQ(tk::Utf8FromCp850(header_line),
            "Tagebuch-Eintrag für den  5. 3.1994 (Stand: 12. 3.1994), Stimmung:  -3");
}

TEST_F(PrintJournalTest, LockedEntryIsPrintedAsStored) {
  context_.password = "A";
  Save({5, 3, 1994}, ", (", 1);  // stored as "mai"
  context_.password = "";
  EXPECT_EQ(Print("5.3.1994", "5.3.1994"), Header("", " 5. 3.1994", "  1") + "mai");
}

TEST_F(PrintJournalTest, RangesWalkDayByDay) {
  Save({31, 12, 1994}, "Silvester", 10);
  Save({1, 1, 1995}, "Neujahr", 0);
  Save({2, 1, 1995}, "", 5);  // a mood but no text: not printed
  Save({3, 1, 1995}, "Alltag", -10);
  const std::string both = Header("", "31.12.1994", " 10") + "Silvester\r\n\r\n" +
                           Header("", " 1. 1.1995", "  0") + "Neujahr";
  EXPECT_EQ(Print("31.12.1994", "1.1.1995"), both);
  EXPECT_EQ(Print("31.12.1994", "3.1.1995"),
            both + "\r\n\r\n" + Header("", " 3. 1.1995", "-10") + "Alltag");
  // A start after the end prints the start day alone.
  EXPECT_EQ(Print("1.1.1995", "30.12.1994"), Header("", " 1. 1.1995", "  0") + "Neujahr");
  EXPECT_EQ(Print("2.1.1995", "2.1.1995"), "");
  EXPECT_EQ(Print("1.6.1995", "1.7.1995"), "");
}

// The walk passes over the 29 February 2100 that the day count has and the
// calendar has not: each real day once, under its own date.
TEST_F(PrintJournalTest, TheWalkSkipsTheDayThatDoesNotExistIn2100) {
  Save({28, 2, 2100}, "Februar", 1);
  Save({1, 3, 2100}, "Maerz", 2);
  EXPECT_EQ(Print("28.2.2100", "1.3.2100"), Header("", "28. 2.2100", "  1") +
                                                "Februar\r\n\r\n" +
                                                Header("", " 1. 3.2100", "  2") + "Maerz");
}

TEST_F(PrintJournalTest, MarginOpensEveryLineAlsoAfterAFormFeed) {
  Save({5, 3, 1994}, "a\r\nb\r\nc", 1);
  Save({6, 3, 1994}, "d", 2);
  const std::string m(5, ' ');
  // Page length 4: the header fills 3 lines, the second break passes 4.
  EXPECT_EQ(Print("5.3.1994", "6.3.1994", "5", "4"),
            Header(m, " 5. 3.1994", "  1") + m + "a\r\n" + m + "b\r\f" + m + "c" +
                // The page break came with the text's last line break: that
                // line is ended before the next header, then one empty line.
                "\r\n\r\n" + Header(m, " 6. 3.1994", "  2") + m + "d");
}

TEST_F(PrintJournalTest, PageRuleWithSixtySixLines) {
  std::string seventy_lines;
  for (int line = 1; line <= 70; ++line) {
    seventy_lines += "Zeile " + std::to_string(line) + (line < 70 ? "\r\n" : "");
  }
  std::string sixty_lines;
  for (int line = 1; line <= 60; ++line) sixty_lines += line < 60 ? "x\r\n" : "x";
  Save({1, 3, 1994}, seventy_lines, 0);
  Save({2, 3, 1994}, "kurz", 0);
  Save({3, 3, 1994}, sixty_lines, 0);

  std::string first_text = seventy_lines;
  size_t after_64th = 0;
  for (int line = 1; line <= 64; ++line) after_64th = first_text.find("\r\n", after_64th) + 2;
  first_text.replace(after_64th - 2, 2, "\r\f");
  // After the form feed the count starts at 0 and takes the five remaining
  // breaks; "kurz" fits (5 + 5 + 0), the sixty lines do not (8 + 5 + 59).
  EXPECT_EQ(Print("1.3.1994", "3.3.1994"),
            Header("", " 1. 3.1994", "  0") + first_text + "\r\n\r\n" +
                Header("", " 2. 3.1994", "  0") + "kurz\r\f" + Header("", " 3. 3.1994", "  0") +
                sixty_lines);
}

// No digits in the page length: 0 lines, a break at every line break and
// before every entry but the first on a page.
TEST_F(PrintJournalTest, PageLengthZeroBreaksEverywhere) {
  Save({1, 3, 1994}, "a\r\nb", 0);
  Save({2, 3, 1994}, "c", 0);
  Save({3, 3, 1994}, "d", 0);
  EXPECT_EQ(Print("1.3.1994", "3.3.1994", "", "Zeilen"),
            Header("", " 1. 3.1994", "  0") + "a\r\fb\r\n\r\n" + Header("", " 2. 3.1994", "  0") +
                "c\r\f" + Header("", " 3. 3.1994", "  0") + "d");
}

TEST_F(PrintJournalTest, InvalidDatesWriteNothing) {
  Save({5, 3, 1994}, "Text", 0);
  struct Case {
    const char* from;
    const char* to;
    PrintOutcome outcome;
  };
  const Case cases[] = {{"", "5.3.1994", PrintOutcome::kStartDateInvalid},
                        {"31.2.1994", "5.3.1994", PrintOutcome::kStartDateInvalid},
                        {"1.1.1977", "5.3.1994", PrintOutcome::kStartDateInvalid},
                        {"5.3.1994", "", PrintOutcome::kEndDateInvalid},
                        {"5.3.1994", "5.13.1994", PrintOutcome::kEndDateInvalid}};
  for (const Case& c : cases) {
    StringPrintSink sink;
    PrintResult result = PrintJournal(context_, c.from, c.to, "", "66", sink);
    EXPECT_EQ(result.outcome, c.outcome) << c.from << " to " << c.to;
    EXPECT_EQ(sink.bytes(), "") << c.from << " to " << c.to;
  }
  EXPECT_EQ(PrintOutcomeMessage(PrintOutcome::kStartDateInvalid),
            "Das Startdatum ist ungültig. Druckfunktion abgebrochen.");
}

TEST_F(PrintJournalTest, WriteErrorNamesTheOutput) {
  Save({5, 3, 1994}, "Text", 0);
  class FullDisk : public PrintSink {
   public:
    store::Status Write(std::string_view) override {
      return store::Status::Error("write", "druck.txt", ENOSPC);
    }
  } sink;
  PrintResult result = PrintJournal(context_, "5.3.1994", "5.3.1994", "", "66", sink);
  EXPECT_EQ(result.outcome, PrintOutcome::kIoError);
  EXPECT_EQ(result.status.file_name(), "druck.txt");
  EXPECT_EQ(result.status.error(), ENOSPC);
}

}  // namespace
}  // namespace velmo::lists
