// The commands that show texts (search, on-this-day), and what every
// reading command does with a folder that holds no journal or an output
// that cannot be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <streambuf>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli_test_support.h"

namespace velmo::cli {
namespace {

using store::Date;
using testing::CommandOutcome;
using testing::SeededJournal;

// Parses the arguments, runs the matching command through journal.Run with the typed password
// (testing::kPassword unless given, std::nullopt for none) and lets adjust change the environment
// first. Help and version share RunHelp; check and every other command end in the default arm,
// RunCheck.
CommandOutcome Command(SeededJournal& journal, const std::vector<std::string>& arguments,
                       std::optional<std::string> typed = std::string(testing::kPassword),
                       const std::function<void(CommandEnvironment&)>& adjust = {}) {
  ParsedCommandLine parsed = ParseCommandLine(arguments);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return journal.Run(
      [&](const CommandEnvironment& e) {
        // The enum cases are written with velmo::cli:: in full because, inside this helper, the
        // plain name Command finds the helper function before the enum.
        switch (parsed.line.command) {
          case velmo::cli::Command::kSearch: return RunSearch(parsed.line, e);
          case velmo::cli::Command::kOnThisDay: return RunOnThisDay(parsed.line, e);
          case velmo::cli::Command::kExport: return RunExport(parsed.line, e);
          case velmo::cli::Command::kStats: return RunStats(parsed.line, e);
          case velmo::cli::Command::kHelp:
          case velmo::cli::Command::kVersion: return RunHelp(parsed.line, e);
          default: return RunCheck(e);
        }
      },
      typed, false, adjust);
}

// Visible columns of a line: escape sequences take none, every UTF-8
// character one.
size_t Columns(const std::string& line) {
  // Counts one column per character that is not a UTF-8 continuation byte, and none for an escape
  // sequence up to and including its closing 'm'.
  size_t columns = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b') {
      i = line.find('m', i);
      continue;
    }
    // Continuation bytes look like 10xxxxxx: in "ä" (0xC3 0xA4), 0xA4 & 0xC0 is 0x80, so only 0xC3
    // counts, giving one column.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

// Each case pairs a term with the dates expected at the start of the output lines, in output
// order; the comments in the table give the matching rule each case pins down.
TEST(SearchTest, FindsByTheInteractiveRuleInEveryYear) {
  SeededJournal journal;
  journal.SeedEveryKind();
  struct Case {
    const char* term;
    const char* days;  // the dates found, as the lines start
  } cases[] = {
      {"öL", "Fr 01.03.1996"},
      {"GRÜßE", "Fr 01.03.1996"},
      {"grüsse", ""},              // ß matches only itself
      {"zweite zeile", "Mi 28.02.1996"},  // enciphered and packed, with the password
      {"tag", "Di 31.12.1996"},
      {"einzelnem lf", "Mi 01.01.1997"},
      {"Zeile.\r", ""},  // the term's CR is no line end in the text
      {"Öl😀", ""},       // no entry can hold a character that code page 850 lacks
      {"„Zitat“", "Do 29.02.1996"},  // typographic quotes are sought as typed: plain
      {"a", "Do 29.02.1996 Fr 01.03.1996 Di 31.12.1996 Mi 01.01.1997"},
      {"R", "Mi 28.02.1996 Do 29.02.1996 Fr 01.03.1996 Di 31.12.1996 Mi 01.01.1997"},
  };
  // The same journal serves every case; nothing is written between searches.
  for (const Case& c : cases) {
    CommandOutcome outcome = Command(journal, {"search", c.term});
    // As grep: 1 when no day holds the term.
    EXPECT_EQ(outcome.code, std::string(c.days).empty() ? kExitNothingFound : kExitDone)
        << c.term << ": " << outcome.err;
    // Takes the first 13 characters of each line, the weekday and date such as "Fr 01.03.1996",
    // and joins them with single blanks so they can be compared with the case's days.
    std::string days;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
      if (!days.empty()) days += ' ';
      days += line.substr(0, 13);
    }
    EXPECT_EQ(days, c.days) << c.term << "\n" << outcome.out;
    // With no hit the plain search says so on stderr, while the JSON form below stays silent.
    if (days.empty()) {
      EXPECT_EQ(outcome.err, "Der Suchbegriff konnte nicht gefunden werden.\n") << c.term;
    }
  }
}

TEST(SearchTest, ALineShowsTheTextAroundTheFirstHit) {
  SeededJournal journal;
  journal.SeedEveryKind();
  // The hit lies far into this day's text, so the line starts with "…" and keeps only the 37
  // characters before the hit.
  CommandOutcome plain = Command(journal, {"search", "öl"});
  // The line breaks became blanks; the text before the hit is cut with "…"
  // so that the line ends with the text.
  EXPECT_EQ(plain.out, "Fr 01.03.1996 +10  …" + std::string(37, 'a') + " Ärger über Öl, Grüße.\n");
  // With highlighting the hit is wrapped in ESC[7m and ESC[27m, the standard codes that turn
  // reverse video on and off, and nothing else in the line changes.
  CommandOutcome highlighted = Command(journal, {"search", "öl"}, testing::kPassword,
                                       [](CommandEnvironment& e) { e.highlight = true; });
  EXPECT_EQ(highlighted.out, "Fr 01.03.1996 +10  …" + std::string(37, 'a') +
                                 " Ärger über \x1b[7mÖl\x1b[27m, Grüße.\n");
  // A hit at the start of the text leaves nothing to cut in front, so no "…" appears.
  CommandOutcome start = Command(journal, {"search", "komprimiert"});
  EXPECT_EQ(start.out, "Mi 28.02.1996 -10  Komprimiert und verschlüsselt. Zweite Zeile.\n");

  // However long the text and wherever the hit, one line of the terminal.
  SeededJournal wide;
  std::string text;
  // Builds "Wort0 Wort1 …" until it holds at least 3000 bytes, so hits lie at the start, in the
  // middle and at the very end ("Ende").
  for (int i = 0; text.size() < 3000; ++i) text += "Wort" + std::to_string(i) + " ";
  wide.Save({3, 5, 2001}, text + "Ende", 0, true, false);
  for (const char* term : {"Wort0 ", "Wort300 ", "Wort5", "Ende", "Wort1 Wort2 Wort3 Wort4"}) {
    // Widths below 40 are held to the 40-column bound checked below, so a width of 20 is measured
    // against 40.
    for (int columns : {20, 40, 80, 132}) {
      CommandOutcome outcome = Command(wide, {"search", term}, std::nullopt,
                                       [&](CommandEnvironment& e) {
                                         e.columns = columns;
                                         e.highlight = true;
                                       });
      // Exactly one line: the output ends in its only '\n'.
      ASSERT_EQ(outcome.out.back(), '\n');
      const std::string line = outcome.out.substr(0, outcome.out.size() - 1);
      EXPECT_EQ(line.find('\n'), std::string::npos);
      EXPECT_LT(Columns(line), static_cast<size_t>(std::max(columns, 40))) << term << " " << columns;
      // The highlight must open directly before the hit; the first four characters ("Wort" or
      // "Ende") identify it even where the line is cut inside a longer term.
      EXPECT_NE(line.find("\x1b[7m" + std::string(term).substr(0, 4)), std::string::npos)
          << term << " " << columns << ": " << line;
    }
  }
}

TEST(SearchTest, HighlightingOnlyOnATerminalWithoutNoColor) {
  // The arguments are the terminal flag, the terminal type and the no-colour setting; a missing
  // type or an empty no-colour value still allows highlighting.
  EXPECT_TRUE(OutputTakesHighlighting(true, "xterm", nullptr));
  EXPECT_TRUE(OutputTakesHighlighting(true, nullptr, ""));
  EXPECT_FALSE(OutputTakesHighlighting(false, "xterm-256color", nullptr));
  EXPECT_FALSE(OutputTakesHighlighting(true, "xterm", "1"));
  // A "dumb" terminal type turns highlighting off like a set no-colour value.
  EXPECT_FALSE(OutputTakesHighlighting(true, "dumb", nullptr));
}

TEST(SearchTest, RangeAndJson) {
  SeededJournal journal;
  journal.SeedEveryKind();
  CommandOutcome outcome =
      Command(journal, {"search", "--from", "1996-12-31", "--to", "1.1.1997", "--json", "E"});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out,
            "{\"term\": \"E\", \"from\": \"1996-12-31\", \"to\": \"1997-01-01\", \"entries\": [\n"
            "  {\"date\": \"1996-12-31\", \"weekday\": \"Dienstag\", \"mood\": 3, "
            "\"last_edit\": \"1997-01-02\", \"text\": \"Letzter Tag eines Schaltjahres.\"},\n"
            "  {\"date\": \"1997-01-01\", \"weekday\": \"Mittwoch\", \"mood\": -4, "
            "\"last_edit\": \"1996-03-12\", \"text\": \"Neujahr\\nmit einzelnem LF und "
            "CR\\rallein.\"}\n"
            "]}\n");
  CommandOutcome none = Command(journal, {"search", "--json", "Zebra"});
  EXPECT_EQ(none.code, kExitNothingFound);
  // Without --from and --to both bounds are null; an empty entries list still exits with
  // kExitNothingFound, but stderr stays empty.
  EXPECT_EQ(none.out, "{\"term\": \"Zebra\", \"from\": null, \"to\": null, \"entries\": []}\n");
  EXPECT_EQ(none.err, "");
}

TEST(SearchTest, LockedAndDamagedDaysAreSkippedAndNamed) {
  SeededJournal journal;
  // Enciphered, but the password file is gone: locked.
  journal.Save({28, 2, 1996}, "Geheim mit Wort.", 1, true, true);
  journal.Save({1, 3, 1996}, "Offen mit Wort.", 2, false, false);
  journal.Save({2, 3, 1996}, "Abgeschnitten mit Wort.", 3, false, false);
  // The March file loses the end of its last block.
  std::string march = testing::ReadFileBytes(journal / "03_1996.TXT");
  // Dropping the last three bytes cuts into the last block of the March file, the one for
  // 2.3.1996.
  testing::WriteFileBytes(journal / "03_1996.TXT", march.substr(0, march.size() - 3));
  // No password is typed, so the enciphered day cannot be opened; the search still reports the day
  // it can read.
  CommandOutcome outcome = Command(journal, {"search", "wort"}, std::nullopt);
  EXPECT_EQ(outcome.code, kExitDaysLeftOut);
  EXPECT_EQ(outcome.out, "Fr 01.03.1996  +2  Offen mit Wort.\n");
  // Each day left out gets one line naming the date, the reason and the month file, in date order.
  EXPECT_EQ(outcome.err,
            "velmo: 28.2.1996 ausgelassen: der Eintrag ist verschlüsselt, aber es ist kein "
            "Passwort gesetzt (02_1996.TXT)\n"
            "velmo: 2.3.1996 ausgelassen: der Text reicht über das Ende der Monatsdatei hinaus "
            "(03_1996.TXT)\n");
  // The locked day is left out the same way by on-this-day, with the same exit code.
  CommandOutcome on_this_day = Command(journal, {"on-this-day", "28.2."}, std::nullopt,
                                       [](CommandEnvironment& e) { e.today = [] { return Date{1, 1, 2000}; }; });
  EXPECT_EQ(on_this_day.code, kExitDaysLeftOut);
  EXPECT_NE(on_this_day.err.find("velmo: 28.2.1996 ausgelassen"), std::string::npos);
}

TEST(SearchTest, AWrongPasswordFindsNothing) {
  SeededJournal journal;
  journal.SeedEveryKind();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"search", "zeile"}, std::vector<std::string>{"on-this-day"}}) {
    // A wrong password ends both commands before any day is read: no output and a single line on
    // stderr.
    CommandOutcome outcome = Command(journal, arguments, std::string("Tulpe"));
    EXPECT_EQ(outcome.code, kExitRefused);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Das Passwort ist falsch.\n");
  }
}

TEST(OnThisDayTest, TheSameDayInEveryEarlierYearNewestFirst) {
  SeededJournal journal;
  for (int year : {1996, 1997, 2000, 2004, 2008}) {
    if (store::IsLeapYear(year)) {
      // Mood is year % 7 - 3: for 2004, 2004 % 7 is 2, giving -1 as the expected heading shows;
      // even years are saved enciphered.
      journal.Save({29, 2, year}, "Schalttag " + std::to_string(year) + "\r\nzweite Zeile", 
                   static_cast<int8_t>(year % 7 - 3), year % 2 == 0, false);
    }
    journal.Save({1, 3, year}, "Erster März " + std::to_string(year), 0, false, false);
  }
  auto in_2008 = [](CommandEnvironment& e) { e.today = [] { return Date{17, 12, 2008}; }; };
  // 29.2.: only the leap years, newest first, not this year's.
  CommandOutcome leap = Command(journal, {"on-this-day", "29.2."}, std::nullopt, in_2008);
  ASSERT_EQ(leap.code, kExitDone) << leap.err;
  EXPECT_EQ(leap.out,
            "Sonntag, 29. Februar 2004, Stimmung -1\nSchalttag 2004\nzweite Zeile\n\n"
            "Dienstag, 29. Februar 2000, Stimmung +2\nSchalttag 2000\nzweite Zeile\n\n"
            "Donnerstag, 29. Februar 1996, Stimmung -2\nSchalttag 1996\nzweite Zeile\n");
  CommandOutcome json = Command(journal, {"on-this-day", "--json", "29.2"}, std::nullopt, in_2008);
  EXPECT_EQ(json.out.substr(0, 60),
            "{\"day\": 29, \"month\": 2, \"entries\": [\n  {\"date\": \"2004-02-29\"");
  // Four braces: the outer object and one per leap year 2004, 2000 and 1996.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '{'), 4);
  // Without a day: today's.
  CommandOutcome today = Command(journal, {"on-this-day"}, std::nullopt,
                                 [](CommandEnvironment& e) { e.today = [] { return Date{1, 3, 2001}; }; });
  // Without a day argument the day comes from e.today, here 1.3., and years from 2000 back to 1996
  // are shown.
  EXPECT_EQ(today.out, "Mittwoch, 1. März 2000, Stimmung 0\nErster März 2000\n\n"
                       "Samstag, 1. März 1997, Stimmung 0\nErster März 1997\n\n"
                       "Freitag, 1. März 1996, Stimmung 0\nErster März 1996\n");
  CommandOutcome none = Command(journal, {"on-this-day", "2.3."}, std::nullopt, in_2008);
  // Finding no earlier entry is not an error for on-this-day, unlike search: it exits kExitDone
  // with one sentence.
  EXPECT_EQ(none.code, kExitDone);
  EXPECT_EQ(none.out, "Am 2.3. gibt es in keinem früheren Jahr einen Eintrag.\n");
}

TEST(OnThisDayTest, AsManyLinesAsFitTheScreen) {
  SeededJournal journal;
  std::string long_text;
  for (int line = 1; line <= 30; ++line) {
    // Thirty lines of over 100 characters per day, more than any tested screen shows in either
    // direction.
    long_text += "Zeile " + std::to_string(line) + " " + std::string(100, 'x') + "\r\n";
  }
  for (int year = 2001; year <= 2003; ++year) journal.Save({5, 6, year}, long_text, 1, true, false);
  for (auto [screen_columns, screen_rows] :
       {std::pair{80, 24}, std::pair{100, 50}, std::pair{40, 10}}) {
    const int columns = screen_columns;
    const int rows = screen_rows;
    CommandOutcome outcome =
        Command(journal, {"on-this-day", "5.6."}, std::nullopt, [&](CommandEnvironment& e) {
          e.today = [] { return Date{1, 1, 2004}; };
          e.columns = columns;
          e.rows = rows;
        });
    const long lines = std::count(outcome.out.begin(), outcome.out.end(), '\n');
    // Three headings, two empty lines, at least one text line each.
    EXPECT_LE(lines, std::max(rows - 1, 3 + 2 + 3)) << rows;
    // The screen must also be nearly filled: no more than four rows below rows - 1 stay unused.
    EXPECT_GE(lines, rows - 1 - 3) << rows;
    std::istringstream text(outcome.out);
    for (std::string line; std::getline(text, line);) {
      EXPECT_LT(Columns(line), static_cast<size_t>(columns)) << line;
    }
    // Lines longer than the screen are cut and end in "…".
    EXPECT_NE(outcome.out.find("xxx…\n"), std::string::npos);
  }
}

TEST(OnThisDayTest, ATextThatBeginsWithEmptyLinesShowsItsFirstWords) {
  SeededJournal journal;
  // Leading empty and blank-only lines are skipped, and the empty line between the two sentences
  // is not shown either.
  journal.Save({7, 7, 2001}, "\r\n  \r\n\r\nErst hier.\r\n\r\nDann das.", 2, false, false);
  CommandOutcome outcome =
      Command(journal, {"on-this-day", "7.7."}, std::nullopt,
              [](CommandEnvironment& e) { e.today = [] { return Date{1, 1, 2010}; }; });
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "Samstag, 7. Juli 2001, Stimmung +2\nErst hier.\nDann das.\n");
}

TEST(OnThisDayTest, MoreYearsThanTheScreenHoldsShowTheNewestAndSayHowManyAreLeftOut) {
  SeededJournal journal;
  for (int year = 1990; year < 2008; ++year) {
    journal.Save({1, 7, year}, "Erste Zeile " + std::to_string(year) + "\r\nZweite Zeile", 1,
                 false, false);
  }
  struct Case {
    int rows;
    int shown;  // years
  } cases[] = {{24, 7}, {25, 8}, {60, 18}, {5, 1}, {1, 1}};
  for (const Case& c : cases) {
    CommandOutcome outcome =
        Command(journal, {"on-this-day", "1.7."}, std::nullopt, [&](CommandEnvironment& e) {
          e.today = [] { return Date{1, 1, 2010}; };
          e.rows = c.rows;
        });
    ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
    const long lines = std::count(outcome.out.begin(), outcome.out.end(), '\n');
    // The line bound never drops below three, so a one-row screen still gets a heading and its
    // text.
    EXPECT_LE(lines, std::max(c.rows - 1, 3)) << c.rows << "\n" << outcome.out;
    size_t headings = 0;
    // Every year has mood +1, so counting the heading endings counts the years shown.
    for (size_t at = outcome.out.find(", Stimmung +1\n"); at != std::string::npos;
         at = outcome.out.find(", Stimmung +1\n", at + 1)) {
      ++headings;
    }
    EXPECT_EQ(headings, static_cast<size_t>(c.shown)) << c.rows << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find("Erste Zeile 2007"), std::string::npos) << outcome.out;
    std::istringstream text(outcome.out);
    for (std::string line; std::getline(text, line);) {
      EXPECT_LT(Columns(line), 80u) << line;
    }
    // The years not shown: 24 rows show 7, leaving 11, so the last line reads "… und 11 frühere
    // Jahre (--json zeigt alle)".
    const int left_out = 18 - c.shown;
    if (left_out == 0) {
      EXPECT_EQ(outcome.out.find("frühere"), std::string::npos) << outcome.out;
    } else {
      EXPECT_NE(outcome.out.find("… und " + std::to_string(left_out) +
                                 (left_out == 1 ? " früheres Jahr" : " frühere Jahre") +
                                 " (--json zeigt alle)\n"),
                std::string::npos)
          << outcome.out;
    }
  }
}

TEST(ReadingCommandsTest, AFolderWithoutAJournalIsSaidToHoldNone) {
  SeededJournal empty;
  testing::WriteFileBytes(empty / "notizen.txt", "keine Tagebuchdatei");
  // The message names the folder without the final character of empty.path().
  std::string shown = empty.path().substr(0, empty.path().size() - 1);
  // Every reading command, including stats for a year and on-this-day without a day, gives the
  // same sentence and exit code.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check"}, {"export"}, {"stats"}, {"stats", "2001"},
        {"search", "x"}, {"on-this-day"}}) {
    CommandOutcome outcome = Command(empty, arguments);
    EXPECT_EQ(outcome.code, kExitFileFailed) << arguments[0];
    EXPECT_EQ(outcome.out, "") << arguments[0];
    EXPECT_EQ(outcome.err, "velmo: Im Ordner " + shown + " liegt kein Tagebuch.\n");
  }
  // A password file alone is a journal without entries yet, as is a month
  // file whose index was lost (check names it).
  SeededJournal fresh;
  // A password file alone makes the folder a journal: check passes and stats reports no entries.
  fresh.SetPassword("");
  EXPECT_EQ(Command(fresh, {"check"}).code, kExitDone);
  EXPECT_EQ(Command(fresh, {"stats"}).out, "Es sind noch keine Einträge gespeichert.\n");
  SeededJournal orphan;
  // A month file without its index also makes a journal, but check fails and names the file.
  testing::WriteFileBytes(orphan / "04_2001.TXT", "x");
  CommandOutcome check = Command(orphan, {"check"});
  EXPECT_EQ(check.code, kExitRefused);
  EXPECT_NE(check.out.find("04_2001.TXT: Monatsdatei ohne"), std::string::npos);
}

// A stream buffer that fails every write as a full disk does.
class FullDisk : public std::streambuf {
 protected:
  int_type overflow(int_type) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    return 0;
  }
};

TEST(ReadingCommandsTest, AnOutputThatCannotBeWrittenIsExitTwoWithItsReason) {
  SeededJournal journal;
  journal.SeedEveryKind();
  // Help and version output goes through the same stream, so they too must report the failed
  // write.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check"}, {"stats"}, {"stats", "1996"}, {"export"},
        {"search", "a"}, {"on-this-day", "1.3."}, {"--help"}, {"--version"},
        {"import", "--help"}}) {
    FullDisk full;
    std::ostream out(&full);
    CommandOutcome outcome = Command(journal, arguments, testing::kPassword,
                                     [&](CommandEnvironment& e) {
                                       e.out = &out;
                                       // A fixed today keeps on-this-day's result independent of
                                       // the day the test runs.
                                       e.today = [] { return Date{1, 1, 2000}; };
                                     });
    // A failed standard output is exit code kExitFileFailed, and stderr names it with the reason
    // that ENOSPC gives.
    EXPECT_EQ(outcome.code, kExitFileFailed) << arguments[0];
    EXPECT_EQ(outcome.err, "velmo: Standardausgabe: Kein Platz auf dem Gerät\n") << arguments[0];
  }
}

}  // namespace
}  // namespace velmo::cli
