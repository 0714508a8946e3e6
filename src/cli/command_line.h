// Reading the command line before anything else happens. Without a command
// the interactive journal runs; the other commands read the store and end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"
#include "store/file_system.h"

namespace velmo::cli {

enum class Command {
  kInteractive, kHelp, kVersion, kExport, kCheck, kStats, kImport, kSeal, kUnseal
};
enum class ExportFormat { kJson, kMarkdown, kText };
// kDetect: told by the source itself.
enum class ImportFormat { kDetect, kVelmo, kJrnl, kFiles };

struct CommandLine {
  Command command = Command::kInteractive;
  std::string journal_dir;  // from --journal, ending in "/"; empty: the program's folder
  ExportFormat format = ExportFormat::kJson;
  std::optional<store::Date> from;
  std::optional<store::Date> to;
  std::string output;  // empty or "-": standard output
  std::optional<int> stats_year;
  // import
  std::string source;  // a file or a folder
  ImportFormat import_format = ImportFormat::kDetect;
  bool lossy = false;
  bool replace = false;
  bool dry_run = false;
};

struct ParsedCommandLine {
  bool ok = false;
  CommandLine line;
  std::string error;  // a short German message (UTF-8) when not ok
};

// `arguments` without the program name. `files` answers whether the
// --journal folder exists.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   store::FileSystem& files);

// The usage in German, UTF-8, ending in a line feed.
std::string_view UsageText();

// "velmo 2.1": the project's version, the one the About box shows.
std::string VersionLine();

// A date typed as T.M.JJJJ (one or two digits of day and month), valid for
// the journal; nothing for anything else.
std::optional<store::Date> ParseCommandLineDate(std::string_view text);

}  // namespace velmo::cli
