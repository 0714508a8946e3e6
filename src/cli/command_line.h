// Reading the command line before anything else happens. Without a command
// the interactive journal runs; the other commands read the store and end.
// Parsing only reads the arguments: whether the --journal folder exists is
// asked afterwards (CheckJournalFolder), so a parse never touches a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"
#include "store/file_system.h"

namespace velmo::cli {

enum class Command {
  kInteractive,
  kHelp,
  kVersion,
  kExport,
  kCheck,
  kStats,
  kSearch,
  kOnThisDay,
  kImport,
  kSeal,
  kUnseal
};
enum class ExportFormat { kJson, kMarkdown, kText };
// kDetect: told by the source itself.
enum class ImportFormat { kDetect, kVelmo, kJrnl, kFiles, kRedNotebook };

struct CommandLine {
  Command command = Command::kInteractive;
  // With kHelp: the command whose help is asked for; kHelp itself: the
  // overview.
  Command help_for = Command::kHelp;
  std::string journal_dir;  // from --journal, ending in "/"; empty: the program's folder
  ExportFormat format = ExportFormat::kJson;
  std::optional<store::Date> from;
  std::optional<store::Date> to;
  std::string output;  // empty or "-": standard output
  std::optional<int> stats_year;
  std::string term;  // search: the term as typed (UTF-8)
  bool json = false;  // search, on-this-day
  // on-this-day: the day and month asked for (year 0); nothing: today.
  std::optional<store::Date> day_of_year;
  // import
  std::string source;  // a file or a folder
  ImportFormat import_format = ImportFormat::kDetect;
  bool lossy = false;
  bool replace = false;
  bool dry_run = false;
  // seal: keep the password the journal has
  bool keep_password = false;
};

struct ParsedCommandLine {
  bool ok = false;
  CommandLine line;
  // When not ok: one line in German (UTF-8) naming what is wrong, without
  // the program name and without a line end.
  std::string error;
};

// `arguments` without the program name. Reads nothing but the arguments.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The line that follows every error of the command line.
std::string_view HelpPointer();

// The overview in German, UTF-8, ending in a line feed.
std::string_view UsageText();

// The help of one command, ending in a line feed; the overview for kHelp,
// kInteractive and kVersion.
std::string_view CommandHelp(Command command);

// "velmo 2.1": the project's version, the one the About box shows.
std::string VersionLine();

// A date typed as T.M.JJJJ (one or two digits of day and month) or as
// JJJJ-MM-TT, valid for the journal; nothing for anything else.
std::optional<store::Date> ParseCommandLineDate(std::string_view text);

// A day of the year typed as T.M. or T.M (29.2. included); the year is 0.
std::optional<store::Date> ParseDayOfYear(std::string_view text);

// The name of a known command that `typed` is one or two letters away from
// (a letter changed, added, left out, or two neighbours swapped); empty
// when there is none.
std::string SimilarCommand(std::string_view typed);

// Whether the --journal folder of the command line can be used: ok when
// none was given or it is a folder, or for an import (not a dry run) when
// it does not exist yet, since the import makes it; otherwise the one-line
// message
// (without the program name): the folder missing, not a folder, or the
// reason it cannot be looked at.
struct FolderCheck {
  bool ok = true;
  std::string message;
};
FolderCheck CheckJournalFolder(const CommandLine& line, store::FileSystem& files);

}  // namespace velmo::cli
