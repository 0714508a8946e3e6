/*
 * Checks the command-line parser and the texts it shows. ParseCommandLine turns an argument vector
 * into a ParsedCommandLine: either ok with a filled line (command, journal_dir, dates, formats,
 * term, flags) or not ok with one error text. Parsing reads no files. CheckJournalFolder is a
 * separate later step that takes the parsed line and a file system, and it alone decides whether
 * the folder must exist. The date and day parsers, the usage, help and version texts, and the
 * manual's copy of the help are checked here as well.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/memory_file_system.h"
#include "store/temp_directory.h"
#include "support/test_environment.h"

namespace velmo::cli {
namespace {

// Builds the failure label from the arguments, each preceded by one blank, so {"stats", "1996"}
// gives " stats 1996" and an empty vector gives "".
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

// Each vector must parse with ok set and give the listed command. Options before the command, such
// as --journal in both spellings, do not change which command is chosen, and --help after
// --journal still gives kHelp.
TEST(CommandLineTest, GoodCommandLines) {
  struct Case {
    std::vector<std::string> arguments;
    Command command;
  } cases[] = {
      {{}, Command::kInteractive},
      {{"--journal=/x"}, Command::kInteractive},
      {{"--journal", "/x"}, Command::kInteractive},
      {{"--help"}, Command::kHelp},
      {{"-h"}, Command::kHelp},
      {{"--journal=/x", "--help"}, Command::kHelp},
      {{"--version"}, Command::kVersion},
      {{"check"}, Command::kCheck},
      {{"--journal", "/x", "check"}, Command::kCheck},
      {{"stats"}, Command::kStats},
      {{"stats", "1996"}, Command::kStats},
      {{"export"}, Command::kExport},
      {{"search", "Mai"}, Command::kSearch},
      {{"on-this-day"}, Command::kOnThisDay},
      {{"import", "tage.json"}, Command::kImport},
      {{"--journal=/x", "import", "--dry-run", "--format=files", "ordner"}, Command::kImport},
  };
  // The ASSERT stops at the first case that fails to parse, so the command check never reads the
  // line of a failed parse.
  for (const Case& c : cases) {
    ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    ASSERT_TRUE(parsed.ok) << Joined(c.arguments) << ": " << parsed.error;
    EXPECT_EQ(parsed.line.command, c.command) << Joined(c.arguments);
  }
  // A bare export defaults to JSON with no start date, and journal_dir stays empty when --journal
  // is not given.
  ParsedCommandLine parsed = ParseCommandLine({"export"});
  EXPECT_EQ(parsed.line.format, ExportFormat::kJson);
  EXPECT_FALSE(parsed.line.from);
  EXPECT_EQ(parsed.line.journal_dir, "");
  // journal_dir always ends in a slash, whether or not one was typed: "/x" and "/x/" both give
  // "/x/".
  EXPECT_EQ(ParseCommandLine({"--journal", "/x"}).line.journal_dir, "/x/");
  EXPECT_EQ(ParseCommandLine({"--journal=/x/"}).line.journal_dir, "/x/");
  // Import flags may stand before or after the source, and --format may take its value as the next
  // argument. dry_run stays false because it is not given.
  parsed = ParseCommandLine({"import", "--replace", "quelle.json", "--lossy", "--format", "jrnl"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.line.source, "quelle.json");
  EXPECT_TRUE(parsed.line.replace);
  EXPECT_TRUE(parsed.line.lossy);
  EXPECT_FALSE(parsed.line.dry_run);
  EXPECT_EQ(parsed.line.import_format, ImportFormat::kJrnl);
  // Without --format, import leaves the format to detection; a named format sets it directly.
  EXPECT_EQ(ParseCommandLine({"import", "x"}).line.import_format, ImportFormat::kDetect);
  EXPECT_EQ(ParseCommandLine({"import", "--format=rednotebook", "x"}).line.import_format,
            ImportFormat::kRedNotebook);
  // jrnl's names of the formats are understood too.
  EXPECT_EQ(ParseCommandLine({"export", "--format=markdown"}).line.format, ExportFormat::kMarkdown);
  // "text" selects kText, as "txt" does in the next test.
  EXPECT_EQ(ParseCommandLine({"export", "--format", "text"}).line.format, ExportFormat::kText);
}

// Every way of giving an option's value gives the same command line.
TEST(CommandLineTest, OptionsInEveryUsualForm) {
  // One export written three ways: --opt=value against --opt value, T.M.JJJJ against JJJJ-MM-TT
  // dates with and without leading zeros, a shuffled option order, and "/j" against "/j/". Every
  // field must come out the same.
  const std::vector<std::vector<std::string>> same_export = {
      {"--journal=/j", "export", "--format=txt", "--from=1.2.1996", "--to=29.02.1996",
       "--output=x.txt"},
      {"--journal", "/j", "export", "--format", "txt", "--from", "1.2.1996", "--to",
       "1996-02-29", "--output", "x.txt"},
      {"--journal", "/j/", "export", "--to", "29.2.1996", "--output=x.txt", "--from",
       "1996-02-01", "--format", "txt"},
  };
  for (const std::vector<std::string>& arguments : same_export) {
    ParsedCommandLine parsed = ParseCommandLine(arguments);
    ASSERT_TRUE(parsed.ok) << Joined(arguments) << ": " << parsed.error;
    EXPECT_EQ(parsed.line.command, Command::kExport);
    EXPECT_EQ(parsed.line.journal_dir, "/j/");
    EXPECT_EQ(parsed.line.format, ExportFormat::kText);
    // The Date braces are parenthesised because their commas would otherwise split the macro's
    // arguments.
    EXPECT_EQ(parsed.line.from, (store::Date{1, 2, 1996})) << Joined(arguments);
    EXPECT_EQ(parsed.line.to, (store::Date{29, 2, 1996})) << Joined(arguments);
    EXPECT_EQ(parsed.line.output, "x.txt");
  }
  // "-" names standard output or a file called so; it is a value, no option.
  EXPECT_EQ(ParseCommandLine({"export", "--output", "-"}).line.output, "-");

  // The search term may stand after the options, before them, or after "--". A term with blanks
  // and umlauts stays one argument.
  const std::vector<std::vector<std::string>> same_search = {
      {"search", "--from", "2020-01-01", "--json", "Grüße aus Köln"},
      {"search", "Grüße aus Köln", "--json", "--from=1.1.2020"},
      {"search", "--json", "--from", "01.01.2020", "--", "Grüße aus Köln"},
  };
  for (const std::vector<std::string>& arguments : same_search) {
    ParsedCommandLine parsed = ParseCommandLine(arguments);
    ASSERT_TRUE(parsed.ok) << Joined(arguments) << ": " << parsed.error;
    EXPECT_EQ(parsed.line.command, Command::kSearch);
    EXPECT_EQ(parsed.line.term, "Grüße aus Köln");
    EXPECT_TRUE(parsed.line.json);
    EXPECT_EQ(parsed.line.from, (store::Date{1, 1, 2020}));
    // to is an optional that stays empty when --to is absent.
    EXPECT_FALSE(parsed.line.to);
  }
  // After "--" a term may look like an option.
  EXPECT_EQ(ParseCommandLine({"search", "--", "--to"}).line.term, "--to");

  // stats takes its year as a plain positional argument.
  EXPECT_EQ(ParseCommandLine({"stats", "2001"}).line.stats_year, 2001);
  // A day of the year is stored with year 0. The trailing dot is optional, as "1.12" shows, and
  // 29.2. is accepted because there is no year to check for a leap day.
  EXPECT_EQ(ParseCommandLine({"on-this-day", "29.2."}).line.day_of_year, (store::Date{29, 2, 0}));
  EXPECT_EQ(ParseCommandLine({"on-this-day", "--json", "1.12"}).line.day_of_year,
            (store::Date{1, 12, 0}));
  // Without a day argument, day_of_year stays empty and no day is filled in.
  EXPECT_FALSE(ParseCommandLine({"on-this-day"}).line.day_of_year);
}

// A help flag anywhere turns the command into kHelp, and help_for records the command named before
// or after it; a bare --help records kHelp itself. The line parses ok even when other parts of it
// are wrong.
TEST(CommandLineTest, HelpOfEachCommand) {
  struct Case {
    std::vector<std::string> arguments;
    Command help_for;
  } cases[] = {
      {{"--help"}, Command::kHelp},
      {{"--help", "export"}, Command::kExport},
      {{"-h", "search"}, Command::kSearch},
      {{"export", "--help"}, Command::kExport},
      {{"stats", "--help"}, Command::kStats},
      {{"check", "-h"}, Command::kCheck},
      {{"on-this-day", "--help"}, Command::kOnThisDay},
      // Help wins over what is wrong on the line.
      {{"--journal", "/j", "export", "--bogus", "--format", "--help"}, Command::kExport},
      {{"search", "--help", "x", "y"}, Command::kSearch},
  };
  // Every case must both parse ok and have its command replaced by kHelp, so a help request never
  // reaches the command it names.
  for (const Case& c : cases) {
    ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    ASSERT_TRUE(parsed.ok) << Joined(c.arguments) << ": " << parsed.error;
    EXPECT_EQ(parsed.line.command, Command::kHelp) << Joined(c.arguments);
    EXPECT_EQ(parsed.line.help_for, c.help_for) << Joined(c.arguments);
  }
  // A term "--help" is searched for after "--".
  EXPECT_EQ(ParseCommandLine({"search", "--", "--help"}).line.command, Command::kSearch);
}

// Each wrong command line gives exactly one line naming what is wrong.
TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrongInOneLine) {
  // Each line must fail with exactly this text. A suggestion comes only for near misses: "expo"
  // gets export, but "exp" and "list" get none, and "--form" is offered --from, not --format.
  // Options are tied to commands, so --json is refused for export and --from for check. A
  // following argument that starts with "--" is not taken as a value: "--from --to" lacks a date,
  // and "--journal --help" lacks a folder instead of asking for help. Years of 1977 and two-digit
  // years are refused.
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      // Unknown commands and options, and near misses.
      {{"--bogus"}, "Die Option --bogus gibt es nicht."},
      {{"-x"}, "Die Option -x gibt es nicht."},
      {{"list"}, "Den Befehl list gibt es nicht."},
      {{"exprot"}, "Den Befehl exprot gibt es nicht. Meinten Sie export?"},
      {{"stat"}, "Den Befehl stat gibt es nicht. Meinten Sie stats?"},
      {{"serach", "x"}, "Den Befehl serach gibt es nicht. Meinten Sie search?"},
      {{"chekc"}, "Den Befehl chekc gibt es nicht. Meinten Sie check?"},
      {{"onthisday"}, "Den Befehl onthisday gibt es nicht. Meinten Sie on-this-day?"},
      {{"expo"}, "Den Befehl expo gibt es nicht. Meinten Sie export?"},
      {{"exp"}, "Den Befehl exp gibt es nicht."},
      // What was typed is named with its control characters as '?': one
      // line, and no escape sequence reaches the terminal.
      {{"ex\nport"}, "Den Befehl ex?port gibt es nicht. Meinten Sie export?"},
      {{"export", "--\x1b[31m"}, "Die Option --?[31m gibt es nicht."},
      {{"--jounral=/x"}, "Die Option --jounral gibt es nicht. Meinten Sie --journal?"},
      {{"export", "--form=md"}, "Die Option --form gibt es nicht. Meinten Sie --from?"},
      {{"export", "--json"}, "Die Option --json gibt es nicht."},
      {{"check", "--from", "1.1.2020"}, "Die Option --from gibt es nicht."},
      // A missing value, a value for a flag, an option given twice.
      {{"--journal"}, "Die Option --journal braucht einen Ordner."},
      {{"--journal="}, "Die Option --journal braucht einen Ordner."},
      {{"--journal", "--help"}, "Die Option --journal braucht einen Ordner."},
      {{"export", "--from"}, "Die Option --from braucht ein Datum."},
      {{"export", "--from", "--to", "1.1.2020"}, "Die Option --from braucht ein Datum."},
      {{"export", "--to="}, "Die Option --to braucht ein Datum."},
      {{"export", "--format"}, "Die Option --format braucht ein Format."},
      {{"export", "--output="}, "Die Option --output braucht einen Dateinamen."},
      {{"search", "--json=yes", "x"}, "Die Option --json nimmt keinen Wert."},
      {{"on-this-day", "--json=1"}, "Die Option --json nimmt keinen Wert."},
      {{"--journal=/a", "--journal", "/b"}, "Die Option --journal steht mehr als einmal da."},
      {{"export", "--format=json", "--format", "md"},
       "Die Option --format steht mehr als einmal da."},
      {{"search", "--json", "--json", "x"}, "Die Option --json steht mehr als einmal da."},
      {{"export", "--from", "1.1.2020", "--from=2.1.2020"},
       "Die Option --from steht mehr als einmal da."},
      // Values that are no dates, years, days or formats.
      {{"export", "--format=pdf"}, "Das Format pdf gibt es nicht (txt, md oder json)."},
      {{"export", "--from=29.2.1997"}, "Das Datum 29.2.1997 ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"export", "--from", "31.4.1994"}, "Das Datum 31.4.1994 ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"export", "--to=1.1.1977"}, "Das Datum 1.1.1977 ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"export", "--to=1.1.94"}, "Das Datum 1.1.94 ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"export", "--to=1.1.1994x"}, "Das Datum 1.1.1994x ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"export", "--to", "2020-2-1"}, "Das Datum 2020-2-1 ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"export", "--to", "2021-02-29"}, "Das Datum 2021-02-29 ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"search", "--from", "2020-13-01", "x"}, "Das Datum 2020-13-01 ist ungültig (T.M.JJJJ oder JJJJ-MM-TT)."},
      {{"export", "--from=2.1.1994", "--to", "1994-01-01"}, "--from liegt nach --to."},
      {{"stats", "96"}, "Das Jahr 96 ist ungültig."},
      {{"stats", "1977"}, "Das Jahr 1977 ist ungültig."},
      {{"stats", "1996", "1997"}, "stats nimmt höchstens ein Jahr."},
      {{"on-this-day", "30.2."}, "Der Tag 30.2. ist ungültig (T.M.)."},
      {{"on-this-day", "1.1.2020"}, "Der Tag 1.1.2020 ist ungültig (T.M.)."},
      {{"on-this-day", "1.1.", "2.1."}, "on-this-day nimmt höchstens einen Tag."},
      // Arguments where none belong.
      {{"search"}, "search braucht einen Suchbegriff."},
      {{"search", ""}, "Der Suchbegriff ist leer."},
      {{"import", ""}, "Die Quelle ist leer: eine Datei, ein Ordner oder -."},
      {{"import", "--lossy", "--", ""}, "Die Quelle ist leer: eine Datei, ein Ordner oder -."},
      {{"search", "guten", "Tag"},
       "search nimmt einen Suchbegriff; einen mit Leerzeichen in Anführungszeichen setzen."},
      {{"check", "extra"}, "Zu check gehört kein extra."},
      {{"export", "json"}, "Zu export gehört kein json."},
      {{"check", "--journal=/x"}, "--journal muss vor dem Befehl stehen."},
      {{"export", "--journal", "/x"}, "--journal muss vor dem Befehl stehen."},
      {{"--help", "chekc"}, "Zu --help gehört kein chekc."},
      {{"--version", "x"}, "Zu --version gehört kein x."},
      // import's source and options.
      {{"import"}, "import braucht eine Quelle: eine Datei oder einen Ordner."},
      {{"import", "a.json", "b.json"}, "import nimmt nur eine Quelle."},
      {{"import", "--format=md", "a"}, "Das Format md gibt es nicht (velmo, jrnl, files oder rednotebook)."},
      {{"import", "--lossy", "--lossy", "a"}, "Die Option --lossy steht mehr als einmal da."},
      {{"import", "--dry-run=ja", "a"}, "Die Option --dry-run nimmt keinen Wert."},
      {{"import", "--format", "jrnl", "--format=velmo", "a"},
       "Die Option --format steht mehr als einmal da."},
      {{"import", "--force", "a"}, "Die Option --force gibt es nicht."},
      {{"import", "a", "--journal=/tmp"}, "--journal muss vor dem Befehl stehen."},
      {{"imprt", "a"}, "Den Befehl imprt gibt es nicht. Meinten Sie import?"},
  };
  // The error text carries neither a "velmo:" prefix nor a line break; whatever prints it adds
  // those.
  for (const Case& c : cases) {
    ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_FALSE(parsed.ok) << Joined(c.arguments);
    EXPECT_EQ(parsed.error, c.message) << Joined(c.arguments);
  }
  // HelpPointer is the separate line that follows an error and points to --help.
  EXPECT_EQ(HelpPointer(), "Mehr dazu: velmo --help");
}

// Parsing reads nothing: a folder that does not exist parses, and only
// the check afterwards looks at it.
TEST(CommandLineTest, TheJournalFolderIsCheckedAfterParsing) {
  // path() ends in a slash, so path() + "nothing" names a missing child of the temporary folder.
  store::testing::TempDirectory journal{velmo::store::testing::kOnDisk};
  ParsedCommandLine parsed = ParseCommandLine({"--journal", journal.path() + "nothing", "check"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  // The message names the folder exactly as it was given on the command line.
  FolderCheck missing = CheckJournalFolder(parsed.line, velmo::testing::TestFiles());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "Den Ordner " + journal.path() + "nothing gibt es nicht.");

  // The temporary ofstream is closed at the end of the statement, so the file exists before the
  // check runs.
  std::ofstream(journal / "datei") << "x";
  FolderCheck file =
      CheckJournalFolder(ParseCommandLine({"--journal=" + (journal / "datei")}).line,
                         velmo::testing::TestFiles());
  EXPECT_FALSE(file.ok);
  EXPECT_EQ(file.message, journal / "datei" + " ist kein Ordner.");

  // An existing folder passes the check.
  EXPECT_TRUE(CheckJournalFolder(ParseCommandLine({"--journal", journal.path()}).line,
                                 velmo::testing::TestFiles())
                  .ok);
  // An import makes a missing folder itself; a dry run writes nothing, so it
  // needs the folder as every other command does.
  const std::string fresh = journal.path() + "neu";
  // A real import passes even though the folder "neu" does not exist yet.
  EXPECT_TRUE(CheckJournalFolder(ParseCommandLine({"--journal", fresh, "import", "a.json"}).line,
                                 velmo::testing::TestFiles())
                  .ok);
  // The same missing folder is refused for a dry-run import, for export and for the interactive
  // mode with no command.
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--journal", fresh, "import", "--dry-run", "a.json"},
        std::vector<std::string>{"--journal", fresh, "export"},
        std::vector<std::string>{"--journal", fresh}}) {
    FolderCheck refused =
        CheckJournalFolder(ParseCommandLine(arguments).line, velmo::testing::TestFiles());
    EXPECT_FALSE(refused.ok) << Joined(arguments);
    EXPECT_EQ(refused.message, "Den Ordner " + fresh + " gibt es nicht.");
  }

  // Without --journal the program's own folder is used and not looked at.
  store::MemoryFileSystem nothing;
  // With no --journal, journal_dir is empty, and the check passes even on an empty
  // MemoryFileSystem, which shows it looks at nothing there.
  EXPECT_TRUE(CheckJournalFolder(ParseCommandLine({"check"}).line, nothing).ok);
}

// Both date forms parse to the same Date. 2000-02-29 is valid because 2000 is divisible by 400,
// while 1900-02-29 is refused because 1900 is divisible by 100 but not by 400. The ISO form needs
// a two-digit month and four plain digits for the year, and slashes are refused.
TEST(CommandLineTest, DatesAndDaysOfTheYear) {
  EXPECT_EQ(ParseCommandLineDate("5.3.1994"), (store::Date{5, 3, 1994}));
  EXPECT_EQ(ParseCommandLineDate("1994-03-05"), (store::Date{5, 3, 1994}));
  EXPECT_EQ(ParseCommandLineDate("2000-02-29"), (store::Date{29, 2, 2000}));
  EXPECT_FALSE(ParseCommandLineDate("1900-02-29"));
  EXPECT_FALSE(ParseCommandLineDate("1994-3-05"));
  EXPECT_FALSE(ParseCommandLineDate("1994/03/05"));
  EXPECT_FALSE(ParseCommandLineDate("+994-03-05"));
  // ParseDayOfYear needs a day and a month, and a final dot is optional. Day 29 of February is
  // accepted, but day 31 of April and month 13 are not.
  EXPECT_EQ(ParseDayOfYear("29.2."), (store::Date{29, 2, 0}));
  EXPECT_EQ(ParseDayOfYear("07.03"), (store::Date{7, 3, 0}));
  EXPECT_FALSE(ParseDayOfYear("31.4."));
  EXPECT_FALSE(ParseDayOfYear("1.13."));
  EXPECT_FALSE(ParseDayOfYear("1."));
  EXPECT_FALSE(ParseDayOfYear("."));
}

// The version line is compared exactly. The usage text must begin with "Aufruf:" and name every
// command and every global option.
TEST(CommandLineTest, UsageHelpAndVersion) {
  EXPECT_EQ(VersionLine(), "velmo 2.1");
  std::string_view usage = UsageText();
  EXPECT_EQ(usage.substr(0, 7), "Aufruf:");
  for (const char* word : {"export", "import", "check", "stats", "search", "on-this-day", "seal",
                           "unseal", "--journal", "--help", "--version"}) {
    EXPECT_NE(usage.find(word), std::string_view::npos) << word;
  }
  // Each command has its own help, distinct from the overview. It begins like the usage, holds a
  // line starting "Beispiel: velmo " and ends in a line break.
  for (Command command : {Command::kExport, Command::kCheck, Command::kStats, Command::kSearch,
                          Command::kOnThisDay, Command::kImport, Command::kSeal,
                          Command::kUnseal}) {
    const std::string_view help = CommandHelp(command);
    EXPECT_NE(help, usage);
    EXPECT_EQ(help.substr(0, 7), "Aufruf:");
    EXPECT_NE(help.find("\nBeispiel: velmo "), std::string_view::npos) << help;
    EXPECT_EQ(help.back(), '\n');
  }
}

// The manual's command-line section shows the overview as the program
// prints it, and each command's usage and example from its help, each
// line indented by four blanks.
TEST(CommandLineTest, TheManualShowsTheHelpAsPrinted) {
  // The manual is found relative to the fixtures folder. The ASSERT stops at once if nothing was
  // read, instead of failing every search below.
  std::ifstream file(std::string(VELMO_FIXTURES_DIR) + "/../../data/manual.txt");
  std::stringstream manual;
  manual << file.rdbuf();
  ASSERT_FALSE(manual.str().empty());
  // indented prefixes each non-empty line with four blanks, leaves empty lines without trailing
  // blanks, and ends every line with "\n": "a\n\nb" becomes "    a\n\n    b\n".
  auto indented = [](std::string_view text) {
    std::string lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
      lines += line.empty() ? "\n" : "    " + line + "\n";
    }
    return lines;
  };
  EXPECT_NE(manual.str().find(indented(UsageText())), std::string::npos)
      << "the manual lacks the overview as printed";
  for (Command command : {Command::kExport, Command::kImport, Command::kCheck, Command::kStats,
                          Command::kSearch, Command::kOnThisDay}) {
    const std::string_view help = CommandHelp(command);
    // The usage part runs up to the first blank line and keeps one line break: "Aufruf: x\n\nMehr"
    // gives "Aufruf: x\n".
    const std::string_view usage = help.substr(0, help.find("\n\n") + 1);
    // The example part runs from "Beispiel: " to the end of the help.
    const size_t example = help.find("Beispiel: ");
    EXPECT_NE(manual.str().find(indented(usage)), std::string::npos) << usage;
    EXPECT_NE(manual.str().find(indented(help.substr(example))), std::string::npos)
        << help.substr(example);
  }
}

}  // namespace
}  // namespace velmo::cli
