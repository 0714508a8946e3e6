#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "store/temp_directory.h"
#include "support/test_environment.h"

namespace velmo::cli {
namespace {

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

TEST(CommandLineTest, GoodCommandLines) {
  store::testing::TempDirectory journal{velmo::store::testing::kOnDisk};
  const std::string dir = journal.path().substr(0, journal.path().size() - 1);  // no "/"
  struct Case {
    std::vector<std::string> arguments;
    Command command;
  } cases[] = {
      {{}, Command::kInteractive},
      {{"--journal=" + dir}, Command::kInteractive},
      {{"--help"}, Command::kHelp},
      {{"-h"}, Command::kHelp},
      {{"--journal=" + dir, "--help"}, Command::kHelp},
      {{"--version"}, Command::kVersion},
      {{"check"}, Command::kCheck},
      {{"--journal=" + journal.path(), "check"}, Command::kCheck},
      {{"stats"}, Command::kStats},
      {{"stats", "1996"}, Command::kStats},
      {{"export"}, Command::kExport},
      {{"export", "--format=md", "--from=1.2.1996", "--to=29.02.1996", "--output=x.md"},
       Command::kExport},
      {{"export", "--output=-"}, Command::kExport},
      {{"import", "tage.json"}, Command::kImport},
      {{"--journal=" + dir, "import", "--dry-run", "--format=files", "ordner"}, Command::kImport},
  };
  for (const Case& c : cases) {
    ParsedCommandLine parsed = ParseCommandLine(c.arguments, velmo::testing::TestFiles());
    ASSERT_TRUE(parsed.ok) << Joined(c.arguments) << ": " << parsed.error;
    EXPECT_EQ(parsed.line.command, c.command) << Joined(c.arguments);
  }

  ParsedCommandLine parsed = ParseCommandLine(
      {"--journal=" + dir, "export", "--to=29.02.1996", "--format=txt", "--from=1.2.1996",
       "--output=x.txt"},
      velmo::testing::TestFiles());
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.line.journal_dir, journal.path());
  EXPECT_EQ(parsed.line.format, ExportFormat::kText);
  EXPECT_EQ(parsed.line.from, (store::Date{1, 2, 1996}));
  EXPECT_EQ(parsed.line.to, (store::Date{29, 2, 1996}));
  EXPECT_EQ(parsed.line.output, "x.txt");
  parsed = ParseCommandLine({"export"}, velmo::testing::TestFiles());
  EXPECT_EQ(parsed.line.format, ExportFormat::kJson);
  EXPECT_FALSE(parsed.line.from);
  EXPECT_EQ(parsed.line.journal_dir, "");
  parsed = ParseCommandLine({"stats", "2001"}, velmo::testing::TestFiles());
  EXPECT_EQ(parsed.line.stats_year, 2001);

  parsed = ParseCommandLine({"import", "--replace", "quelle.json", "--lossy", "--format=jrnl"},
                            velmo::testing::TestFiles());
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.line.source, "quelle.json");
  EXPECT_EQ(parsed.line.import_format, ImportFormat::kJrnl);
  EXPECT_TRUE(parsed.line.replace && parsed.line.lossy && !parsed.line.dry_run);
  parsed = ParseCommandLine({"import", "x"}, velmo::testing::TestFiles());
  EXPECT_EQ(parsed.line.import_format, ImportFormat::kDetect);
  EXPECT_FALSE(parsed.line.replace || parsed.line.lossy || parsed.line.dry_run);
}

TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrong) {
  store::testing::TempDirectory journal{velmo::store::testing::kOnDisk};
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "Die Option --bogus gibt es nicht."},
      {{"-x"}, "Die Option -x gibt es nicht."},
      {{"list"}, "Den Befehl list gibt es nicht."},
      {{"--journal=" + journal.path() + "nothing"}, "gibt es nicht."},
      {{"--journal=" + journal.path() + "nothing", "check"}, "gibt es nicht."},
      {{"--journal="}, "--journal braucht einen Ordner"},
      {{"--journal", "x"}, "--journal braucht einen Ordner"},
      {{"check", "--journal=" + journal.path()}, "Zu check gehört kein"},
      {{"export", "--journal=" + journal.path()}, "--journal muss vor dem Befehl stehen."},
      {{"--help", "check"}, "Zu --help gehört kein check."},
      {{"--version", "x"}, "Zu --version gehört kein x."},
      {{"check", "extra"}, "Zu check gehört kein extra."},
      {{"stats", "96"}, "Das Jahr 96 ist ungültig."},
      {{"stats", "1977"}, "Das Jahr 1977 ist ungültig."},
      {{"stats", "1996", "1997"}, "stats nimmt höchstens ein Jahr."},
      {{"export", "--format=pdf"}, "Das Format pdf gibt es nicht"},
      {{"export", "--format=json", "--format=md"}, "--format steht mehr als einmal da."},
      {{"export", "--from=29.2.1997"}, "Das Datum 29.2.1997 ist ungültig"},
      {{"export", "--from=31.4.1994"}, "Das Datum 31.4.1994 ist ungültig"},
      {{"export", "--to=1.1.1977"}, "Das Datum 1.1.1977 ist ungültig"},
      {{"export", "--to=1.1.94"}, "Das Datum 1.1.94 ist ungültig"},
      {{"export", "--to=1.1.1994x"}, "Das Datum 1.1.1994x ist ungültig"},
      {{"export", "--to="}, "Das Datum  ist ungültig"},
      {{"export", "--from=2.1.1994", "--to=1.1.1994"}, "--from liegt nach --to."},
      {{"export", "--output="}, "--output braucht einen Dateinamen."},
      {{"export", "--format"}, "Die Option --format gibt es nicht."},
      {{"export", "json"}, "Die Option json gibt es nicht."},
      {{"import"}, "import braucht eine Quelle"},
      {{"import", "a.json", "b.json"}, "import nimmt nur eine Quelle."},
      {{"import", "--format=md", "a"}, "Das Format md gibt es nicht (velmo, jrnl oder files)."},
      {{"import", "--lossy", "--lossy", "a"}, "Die Option --lossy steht mehr als einmal da."},
      {{"import", "--format=jrnl", "--format=velmo", "a"}, "--format steht mehr als einmal da."},
      {{"import", "--force", "a"}, "Die Option --force gibt es nicht."},
      {{"import", "a", "--journal=/tmp"}, "--journal muss vor dem Befehl stehen."},
  };
  for (const Case& c : cases) {
    ParsedCommandLine parsed = ParseCommandLine(c.arguments, velmo::testing::TestFiles());
    EXPECT_FALSE(parsed.ok) << Joined(c.arguments);
    EXPECT_NE(parsed.error.find(c.message), std::string::npos)
        << Joined(c.arguments) << ": " << parsed.error;
  }
}

TEST(CommandLineTest, UsageAndVersion) {
  EXPECT_EQ(VersionLine(), "velmo 2.1");
  std::string_view usage = UsageText();
  EXPECT_EQ(usage.substr(0, 7), "Aufruf:");
  EXPECT_EQ(usage.back(), '\n');
  for (const char* word : {"export", "import", "--lossy", "--replace", "--dry-run", "check",
                           "stats", "--journal", "--help", "--version"}) {
    EXPECT_NE(usage.find(word), std::string_view::npos) << word;
  }
}

}  // namespace
}  // namespace velmo::cli
