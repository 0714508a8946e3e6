#include "cli/command_line.h"

#include <cctype>

namespace velmo::cli {
namespace {

constexpr std::string_view kUsage =
    "Aufruf: velmo [--journal=ORDNER] [BEFEHL]\n"
    "\n"
    "Ohne Befehl startet das Tagebuch.\n"
    "\n"
    "Befehle:\n"
    "  export [--format=txt|md|json] [--from=T.M.JJJJ] [--to=T.M.JJJJ]\n"
    "         [--output=DATEI]\n"
    "                    jeden gespeicherten Tag nach Datum in UTF-8 ausgeben\n"
    "                    (Vorgabe: json, alle Tage, auf die Standardausgabe;\n"
    "                    --output=- ist die Standardausgabe)\n"
    "  import [--format=velmo|jrnl|files] [--lossy] [--replace] [--dry-run]\n"
    "         QUELLE     Tage aus einer JSON-Datei oder einem Ordner mit\n"
    "                    Tagesdateien (JJJJ-MM-TT.md/.txt) übernehmen\n"
    "  check             jede Datei des Tagebuchs lesen und Schäden melden\n"
    "  stats [JAHR]      Zahlen jedes Jahres oder die Stimmungen eines Jahres\n"
    "  seal              das Tagebuch versiegeln (starke Verschlüsselung)\n"
    "  unseal            die Versiegelung aufheben\n"
    "\n"
    "Optionen (vor dem Befehl):\n"
    "  --journal=ORDNER  das Tagebuch in ORDNER statt im Ordner des Programms\n"
    "  -h, --help        diese Hilfe\n"
    "  --version         die Version\n"
    "\n"
    "Rückgabewerte: 0 erledigt, 1 falsches Passwort, Probleme gefunden oder Tage,\n"
    "die nicht ins Tagebuch passen, 2 Datei nicht lesbar oder schreibbar, 3 Ordner\n"
    "in Gebrauch, 4 kein Terminal, 5 Tage beim Export ausgelassen, 64 falscher\n"
    "Aufruf.\n";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

ParsedCommandLine Wrong(std::string message) {
  ParsedCommandLine parsed;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

std::string VersionLine() { return std::string("velmo ") + VELMO_VERSION; }

std::optional<store::Date> ParseCommandLineDate(std::string_view text) {
  const size_t first = text.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::string_view day = text.substr(0, first);
  std::string_view month = text.substr(first + 1, second - first - 1);
  std::string_view year = text.substr(second + 1);
  if (!AllDigits(day) || day.size() > 2 || !AllDigits(month) || month.size() > 2 ||
      !AllDigits(year) || year.size() != 4) {
    return std::nullopt;
  }
  store::Date date{std::stoi(std::string(day)), std::stoi(std::string(month)),
                   std::stoi(std::string(year))};
  if (!store::IsValidDate(date)) return std::nullopt;
  return date;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   store::FileSystem& files) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  size_t next = 0;

  // Options that stand before the command.
  bool have_journal = false;
  for (; next < arguments.size() && StartsWith(arguments[next], "--journal"); ++next) {
    const std::string& argument = arguments[next];
    if (!StartsWith(argument, "--journal=") || argument.size() == 10) {
      return Wrong("--journal braucht einen Ordner: --journal=ORDNER");
    }
    if (have_journal) return Wrong("--journal steht mehr als einmal da.");
    have_journal = true;
    std::string dir = argument.substr(10);
    store::Result<store::EntryKind> kind = files.Stat(dir);
    if (!kind.ok() || *kind != store::EntryKind::kDirectory) {
      return Wrong("Den Ordner " + dir + " gibt es nicht.");
    }
    if (dir.back() != '/') dir += '/';
    line.journal_dir = dir;
  }
  if (next == arguments.size()) {
    parsed.ok = true;
    return parsed;
  }

  const std::string& command = arguments[next++];
  std::vector<std::string> rest(arguments.begin() + static_cast<long>(next), arguments.end());
  auto no_more = [&](std::string_view name) -> ParsedCommandLine {
    if (!rest.empty()) return Wrong("Zu " + std::string(name) + " gehört kein " + rest[0] + ".");
    parsed.ok = true;
    return parsed;
  };
  if (command == "--help" || command == "-h") {
    line.command = Command::kHelp;
    return no_more(command);
  }
  if (command == "--version") {
    line.command = Command::kVersion;
    return no_more(command);
  }
  if (command == "seal") {
    line.command = Command::kSeal;
    return no_more("seal");
  }
  if (command == "unseal") {
    line.command = Command::kUnseal;
    return no_more("unseal");
  }
  if (command == "check") {
    line.command = Command::kCheck;
    return no_more("check");
  }
  if (command == "stats") {
    line.command = Command::kStats;
    if (rest.size() > 1) return Wrong("stats nimmt höchstens ein Jahr.");
    if (rest.size() == 1) {
      if (!AllDigits(rest[0]) || rest[0].size() != 4 || std::stoi(rest[0]) < 1978) {
        return Wrong("Das Jahr " + rest[0] + " ist ungültig.");
      }
      line.stats_year = std::stoi(rest[0]);
    }
    parsed.ok = true;
    return parsed;
  }
  if (command == "export") {
    line.command = Command::kExport;
    bool seen_format = false, seen_from = false, seen_to = false, seen_output = false;
    for (const std::string& option : rest) {
      if (StartsWith(option, "--journal")) return Wrong("--journal muss vor dem Befehl stehen.");
      const size_t equals = option.find('=');
      const std::string name = option.substr(0, equals == std::string::npos ? 0 : equals + 1);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      bool* seen = name == "--format=" ? &seen_format
                   : name == "--from="  ? &seen_from
                   : name == "--to="    ? &seen_to
                   : name == "--output=" ? &seen_output
                                         : nullptr;
      if (!seen) return Wrong("Die Option " + option + " gibt es nicht.");
      if (*seen) return Wrong("Die Option " + name.substr(0, name.size() - 1) +
                              " steht mehr als einmal da.");
      *seen = true;
      if (seen == &seen_format) {
        if (value == "json") {
          line.format = ExportFormat::kJson;
        } else if (value == "md") {
          line.format = ExportFormat::kMarkdown;
        } else if (value == "txt") {
          line.format = ExportFormat::kText;
        } else {
          return Wrong("Das Format " + value + " gibt es nicht (txt, md oder json).");
        }
      } else if (seen == &seen_output) {
        if (value.empty()) return Wrong("--output braucht einen Dateinamen.");
        line.output = value;
      } else {
        std::optional<store::Date> date = ParseCommandLineDate(value);
        if (!date) return Wrong("Das Datum " + value + " ist ungültig (T.M.JJJJ).");
        (seen == &seen_from ? line.from : line.to) = date;
      }
    }
    if (line.from && line.to && store::DayNumberOf(*line.from) > store::DayNumberOf(*line.to)) {
      return Wrong("--from liegt nach --to.");
    }
    parsed.ok = true;
    return parsed;
  }
  if (command == "import") {
    line.command = Command::kImport;
    bool seen_format = false;
    for (const std::string& option : rest) {
      if (StartsWith(option, "--journal")) return Wrong("--journal muss vor dem Befehl stehen.");
      bool* flag = option == "--lossy"     ? &line.lossy
                   : option == "--replace" ? &line.replace
                   : option == "--dry-run" ? &line.dry_run
                                           : nullptr;
      if (flag) {
        if (*flag) return Wrong("Die Option " + option + " steht mehr als einmal da.");
        *flag = true;
      } else if (StartsWith(option, "--format=")) {
        if (seen_format) return Wrong("Die Option --format steht mehr als einmal da.");
        seen_format = true;
        const std::string value = option.substr(9);
        if (value == "velmo") {
          line.import_format = ImportFormat::kVelmo;
        } else if (value == "jrnl") {
          line.import_format = ImportFormat::kJrnl;
        } else if (value == "files") {
          line.import_format = ImportFormat::kFiles;
        } else {
          return Wrong("Das Format " + value + " gibt es nicht (velmo, jrnl oder files).");
        }
      } else if (StartsWith(option, "-")) {
        return Wrong("Die Option " + option + " gibt es nicht.");
      } else if (!line.source.empty()) {
        return Wrong("import nimmt nur eine Quelle.");
      } else {
        line.source = option;
      }
    }
    if (line.source.empty()) return Wrong("import braucht eine Quelle: eine Datei oder einen Ordner.");
    parsed.ok = true;
    return parsed;
  }
  if (StartsWith(command, "-")) return Wrong("Die Option " + command + " gibt es nicht.");
  return Wrong("Den Befehl " + command + " gibt es nicht.");
}

}  // namespace velmo::cli
