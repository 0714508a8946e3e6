/*
 * Turns velmo's argument list into a CommandLine and holds the help texts the program prints.
 * ParseCommandLine first takes the options that may stand before a command (--journal, --help,
 * --version) and then looks up the command name in kCommands. ParseCommand splits the rest against
 * that command's option table in SplitCommandArguments, then interprets the options with
 * ApplyOptions and the plain values with ApplyValues. The first error found comes back through
 * Wrong as a one-line message. An unknown command or option name gets a suggestion if a known name
 * lies within two edits. The date parsers and the journal folder check are also used outside this
 * parse.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

namespace velmo::cli {
namespace {

constexpr std::string_view kUsage =
    "Aufruf: velmo [--journal ORDNER] [BEFEHL [OPTIONEN]]\n"
    "\n"
    "Ohne Befehl startet das Tagebuch.\n"
    "\n"
    "Befehle:\n"
    "  export              jeden gespeicherten Tag nach Datum ausgeben\n"
    "  import QUELLE       Tage aus einer JSON-Datei oder Tagesdateien übernehmen\n"
    "  check               jede Datei des Tagebuchs lesen, Schäden melden\n"
    "  stats [JAHR]        Zahlen jedes Jahres oder ein Jahr in Stimmungen\n"
    "  search BEGRIFF      die Tage finden, deren Text BEGRIFF enthält\n"
    "  on-this-day [T.M.]  derselbe Tag in früheren Jahren (Vorgabe: heute)\n"
    "  seal                das Tagebuch versiegeln\n"
    "  unseal              die Versiegelung aufheben\n"
    "\n"
    "Optionen vor dem Befehl:\n"
    "  --journal ORDNER    das Tagebuch in ORDNER statt beim Programm\n"
    "  -h, --help          diese Hilfe (velmo BEFEHL --help: die des Befehls)\n"
    "  --version           die Version\n"
    "\n"
    "Eine Option nimmt ihren Wert als --option WERT oder --option=WERT.\n"
    "Ein Datum steht als T.M.JJJJ oder JJJJ-MM-TT.\n"
    "\n"
    "Rückgabewerte: 0 erledigt, 1 falsches Passwort, Probleme gefunden,\n"
    "Tage, die nicht ins Tagebuch passen, oder nichts gefunden (search),\n"
    "2 Ordner oder Datei nicht lesbar oder schreibbar, kein Tagebuch im\n"
    "Ordner, 3 Ordner in Gebrauch, 4 kein Terminal, 5 Tage ausgelassen,\n"
    "64 falscher Aufruf.\n";

// Each command's own help text, returned by CommandHelp for "velmo BEFEHL --help" and for "velmo
// --help BEFEHL".
constexpr std::string_view kExportHelp =
    "Aufruf: velmo [--journal ORDNER] export [--format FORMAT]\n"
    "             [--from DATUM] [--to DATUM] [--output DATEI]\n"
    "\n"
    "Gibt jeden gespeicherten Tag nach Datum in UTF-8 aus. Ein gesetztes\n"
    "Passwort fragt es ab (ohne Terminal: die erste Eingabezeile). Tage, die\n"
    "es nicht lesen kann, nennt es und endet mit 5.\n"
    "\n"
    "  --format FORMAT     json (Vorgabe), md oder txt (auch markdown, text)\n"
    "  --from DATUM        ab diesem Tag (T.M.JJJJ oder JJJJ-MM-TT)\n"
    "  --to DATUM          bis zu diesem Tag\n"
    "  --output DATEI      in DATEI (Modus 0600); - ist die Standardausgabe\n"
    "\n"
    "Beispiel: velmo export --format md --from 1.1.2025 --output 2025.md\n";

constexpr std::string_view kCheckHelp =
    "Aufruf: velmo [--journal ORDNER] check\n"
    "\n"
    "Liest jede Index- und Monatsdatei, nennt jedes Problem in einer Zeile\n"
    "und zählt Einträge, Jahre und die Bytes, die eine Reorganisation frei\n"
    "machen würde. Braucht kein Passwort; endet mit 1 bei Problemen.\n"
    "\n"
    "Beispiel: velmo --journal ~/velmo check\n";

constexpr std::string_view kStatsHelp =
    "Aufruf: velmo [--journal ORDNER] stats [JAHR]\n"
    "\n"
    "Ohne Jahr: Tage, mittlere Stimmung und längste Folge jedes Jahres. Mit\n"
    "Jahr: ein Monat je Zeile, je Tag ein Zeichen, dessen Höhe die Stimmung\n"
    "zeigt (bei 256 Farben auch farbig von Blau über Grau nach Orange), mit\n"
    "Tagen und Stimmung je Monat. Braucht kein Passwort.\n"
    "\n"
    "Beispiel: velmo stats 2025\n";

constexpr std::string_view kSearchHelp =
    "Aufruf: velmo [--journal ORDNER] search [--from DATUM] [--to DATUM]\n"
    "             [--json] BEGRIFF\n"
    "\n"
    "Findet die Tage, deren Text BEGRIFF enthält, in allen Jahren oder von\n"
    "--from bis --to, wie die Suche im Tagebuch: a-z, ä, ö und ü ohne\n"
    "Rücksicht auf Groß- und Kleinschreibung. Je Tag eine Zeile mit Datum,\n"
    "Stimmung und dem Text um die erste Fundstelle. Passwort wie bei export;\n"
    "gesperrte oder beschädigte Tage nennt es und endet mit 5.\n"
    "\n"
    "  --from DATUM        ab diesem Tag (T.M.JJJJ oder JJJJ-MM-TT)\n"
    "  --to DATUM          bis zu diesem Tag\n"
    "  --json              die gefundenen Tage als JSON\n"
    "\n"
    "Beispiel: velmo search \"über den Berg\"\n";

constexpr std::string_view kOnThisDayHelp =
    "Aufruf: velmo [--journal ORDNER] on-this-day [--json] [T.M.]\n"
    "\n"
    "Zeigt den Tag (Vorgabe: heute) in jedem früheren Jahr mit einem Eintrag,\n"
    "den neuesten zuerst, mit Stimmung und so vielen Zeilen des Textes, wie\n"
    "auf einen Bildschirm passen; der 29.2. zeigt die Schaltjahre. Passwort\n"
    "und ausgelassene Tage wie bei search.\n"
    "\n"
    "  --json              die Tage als JSON\n"
    "\n"
    "Beispiel: velmo on-this-day 24.12.\n";

constexpr std::string_view kImportHelp =
    "Aufruf: velmo [--journal ORDNER] import [--format FORMAT] [--lossy]\n"
    "             [--replace] [--dry-run] QUELLE\n"
    "\n"
    "Übernimmt Tage aus einer JSON-Datei, einem Ordner mit Tagesdateien\n"
    "(JJJJ-MM-TT.md oder .txt, auch in Unterordnern) oder den Monaten von\n"
    "RedNotebook ins Tagebuch. Jede Datei, die es auslässt, nennt es mit\n"
    "dem Grund; Tage, die nicht hineinpassen, nennt es und endet mit 1.\n"
    "\n"
    "  --format FORMAT     velmo, jrnl, files oder rednotebook (Vorgabe: nach\n"
    "                      der Quelle)\n"
    "  --lossy             was nicht passt, angleichen statt ablehnen\n"
    "  --replace           vorhandene Tage ersetzen\n"
    "  --dry-run           nur sagen, was geschähe\n"
    "\n"
    "Beispiel: velmo import --dry-run tagebuch.json\n";

constexpr std::string_view kSealHelp =
    "Aufruf: velmo [--journal ORDNER] seal [--keep-password]\n"
    "\n"
    "Versiegelt jeden Eintrag mit einem Datenschlüssel, den das Passwort in\n"
    "VELMO.KEY verschließt. Fragt nach dem bisherigen Passwort und dann\n"
    "zweimal nach einem neuen (ohne Passwort nur nach dem neuen), auf einem\n"
    "Terminal auch, ob es versiegeln soll. Das neue Passwort darf ein langer\n"
    "Satz sein (bis 256 Zeichen) und gilt genau, wie es getippt ist, auch\n"
    "in Groß- und Kleinschreibung. Ohne das Passwort ist danach kein Eintrag\n"
    "mehr lesbar. Endet mit 3, während VELMO den Ordner geöffnet hat.\n"
    "\n"
    "Optionen:\n"
    "  --keep-password     das bisherige Passwort behalten (schwächer: es lag\n"
    "                      bisher wiederherstellbar in VELMO.BIN)\n"
    "\n"
    "Beispiel: velmo --journal ~/velmo seal\n";

constexpr std::string_view kUnsealHelp =
    "Aufruf: velmo [--journal ORDNER] unseal\n"
    "\n"
    "Hebt die Versiegelung auf: fragt nach dem Passwort und speichert jeden\n"
    "Eintrag wieder mit der Verschlüsselung des Passworts allein; VELMO.KEY\n"
    "entfällt. Ein Passwort über 31 Zeichen kann ein unversiegeltes Tagebuch\n"
    "nicht halten: dann wird abgelehnt, zuerst ein kürzeres setzen. Endet mit\n"
    "3, während VELMO den Ordner geöffnet hat.\n"
    "\n"
    "Beispiel: velmo unseal\n";

constexpr std::string_view kHelpPointer = "Mehr dazu: velmo --help";

struct CommandName {
  std::string_view name;
  Command command;
};
// The single table of typed command names, used by CommandNamed, NameOf and SimilarCommand. kHelp
// and kVersion are not listed, so they can only be reached through the options --help and
// --version.
constexpr std::array<CommandName, 8> kCommands = {{
    {"export", Command::kExport},
    {"import", Command::kImport},
    {"check", Command::kCheck},
    {"stats", Command::kStats},
    {"search", Command::kSearch},
    {"on-this-day", Command::kOnThisDay},
    {"seal", Command::kSeal},
    {"unseal", Command::kUnseal},
}};

// An option of a command: its name and, when it takes a value, what the
// value is (for the message when it is missing).
struct KnownOption {
  std::string_view name;
  std::string_view value;  // empty: a flag
};
// An option with a non-empty value text takes a value, and that text completes the "braucht ..."
// message when the value is missing.
constexpr std::array<KnownOption, 4> kExportOptions = {{{"--format", "ein Format"},
                                                       {"--from", "ein Datum"},
                                                       {"--to", "ein Datum"},
                                                       {"--output", "einen Dateinamen"}}};
constexpr std::array<KnownOption, 3> kSearchOptions = {
    {{"--from", "ein Datum"}, {"--to", "ein Datum"}, {"--json", ""}}};
constexpr std::array<KnownOption, 1> kOnThisDayOptions = {{{"--json", ""}}};
constexpr std::array<KnownOption, 4> kImportOptions = {
    {{"--format", "ein Format"}, {"--lossy", ""}, {"--replace", ""}, {"--dry-run", ""}}};

constexpr std::array<KnownOption, 1> kSealOptions = {{{"--keep-password", ""}}};

// Commands with no table of their own, such as check, stats and unseal, get an empty span. Any
// option-like argument to them is then rejected as unknown, without a suggestion.
std::span<const KnownOption> OptionsOf(Command command) {
  switch (command) {
    case Command::kSeal: return kSealOptions;
    case Command::kExport: return kExportOptions;
    case Command::kSearch: return kSearchOptions;
    case Command::kOnThisDay: return kOnThisDayOptions;
    case Command::kImport: return kImportOptions;
    default: return {};
  }
}

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool AllDigits(std::string_view text) {
  // An empty text is refused, so an empty field never counts as a number.
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// No overflow check is made. Every caller in this file first limits the digits to two or four, so
// the value stays small.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

// Whether an argument stands for an option rather than a value: "--x"
// or "-x" ("-" alone is a value).
bool LooksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-';
}

// Letters changed, added, left out, or neighbours swapped (each one step).
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

template <typename Names>
std::string Closest(std::string_view typed, const Names& names) {
  std::string best;
  size_t best_distance = 3;
  for (std::string_view name : names) {
    const size_t distance = Distance(typed, name);
    if (distance < best_distance) {
      best_distance = distance;
      best = std::string(name);
    }
  }
  return best;
}

std::string WithSuggestion(std::string message, const std::string& suggestion) {
  // With an empty suggestion, the message is returned unchanged.
  if (!suggestion.empty()) message += " Meinten Sie " + suggestion + "?";
  return message;
}

ParsedCommandLine Wrong(std::string message) {
  // The message names what was typed: a control character in an argument
  // (a line end, an escape sequence) is shown as '?', so the message stays
  // one line and cannot drive the terminal.
  for (char& ch : message) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  }
  ParsedCommandLine parsed;
  parsed.error = std::move(message);
  return parsed;
}

// The options and the other arguments of a command, split and checked
// against the command's options; nothing is interpreted yet.
struct CommandArguments {
  // The name stored is the view from the static option table, not from the argument, so it stays
  // valid after the arguments are gone. The value is a copy of its own.
  std::vector<std::pair<std::string_view, std::string>> options;  // name, value
  std::vector<std::string> values;
  bool help = false;
  std::string error;
};

CommandArguments SplitCommandArguments(std::span<const std::string> arguments,
                                       std::span<const KnownOption> known_options) {
  CommandArguments split;
  // Help wins over everything else on the line, so that a command line
  // that went wrong can be turned into a question for help.
  for (const std::string& argument : arguments) {
    // The scan for help stops at "--", so "--help" after it is treated as a value, for example a
    // search term.
    if (argument == "--") break;
    if (IsHelp(argument)) {
      split.help = true;
      return split;
    }
  }
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
      continue;
    }
    // Everything after "--", and "-" alone, is a value. A value that begins with "-" therefore
    // needs "--" before it.
    if (options_ended || !LooksLikeOption(argument)) {
      split.values.push_back(argument);
      continue;
    }
    // For example, "--from=1.1.2025" splits into the name "--from" and the value after '='.
    // Without '=', find returns npos and the whole argument becomes the name.
    const size_t equals = argument.find('=');
    const std::string_view name = std::string_view(argument).substr(0, equals);
    // --journal is handled only by ParseCommandLine before the command. After the command it is
    // refused with its own message rather than reported as unknown.
    if (name == "--journal") {
      split.error = "--journal muss vor dem Befehl stehen.";
      return split;
    }
    auto known = std::find_if(known_options.begin(), known_options.end(),
                              [&](const KnownOption& s) { return s.name == name; });
    if (known == known_options.end()) {
      std::vector<std::string_view> names;
      for (const KnownOption& s : known_options) names.push_back(s.name);
      // Suggestions come only from this command's options, not from the global ones.
      split.error = WithSuggestion("Die Option " + std::string(name) + " gibt es nicht.",
                                   Closest(name, names));
      return split;
    }
    // Each option may appear once. For example, two --from options are refused rather than letting
    // the later one win.
    const bool seen = std::any_of(split.options.begin(), split.options.end(),
                                  [&](const auto& option) { return option.first == known->name; });
    if (seen) {
      split.error = "Die Option " + std::string(name) + " steht mehr als einmal da.";
      return split;
    }
    std::string value;
    if (known->value.empty()) {
      // A flag written as "--json=x" is refused, rather than having its value dropped without
      // notice.
      if (equals != std::string::npos) {
        split.error = "Die Option " + std::string(name) + " nimmt keinen Wert.";
        return split;
      }
    } else {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size() && !StartsWith(arguments[i + 1], "--")) {
        value = arguments[++i];
      }
      // Both "--from=" and a missing next argument end here with the option's value text.
      if (value.empty()) {
        split.error = "Die Option " + std::string(name) + " braucht " +
                      std::string(known->value) + ".";
        return split;
      }
    }
    split.options.emplace_back(known->name, std::move(value));
  }
  return split;
}

std::optional<Command> CommandNamed(std::string_view name) {
  for (const CommandName& known : kCommands) {
    if (known.name == name) return known.command;
  }
  return std::nullopt;
}

std::string NameOf(Command command) {
  for (const CommandName& known : kCommands) {
    if (known.command == command) return std::string(known.name);
  }
  return {};
}

// The options of the command that take a value, put into the command line.
std::string ApplyOptions(const CommandArguments& split, CommandLine& line) {
  for (const auto& [name, value] : split.options) {
    if (name == "--json") {
      line.json = true;
    } else if (name == "--lossy") {
      line.lossy = true;
    } else if (name == "--replace") {
      line.replace = true;
    } else if (name == "--dry-run") {
      line.dry_run = true;
    } else if (name == "--keep-password") {
      line.keep_password = true;
    } else if (name == "--format" && line.command == Command::kImport) {
      if (value == "velmo") {
        line.import_format = ImportFormat::kVelmo;
      } else if (value == "jrnl") {
        line.import_format = ImportFormat::kJrnl;
      } else if (value == "files") {
        line.import_format = ImportFormat::kFiles;
      } else if (value == "rednotebook") {
        line.import_format = ImportFormat::kRedNotebook;
      } else {
        return "Das Format " + value + " gibt es nicht (velmo, jrnl, files oder rednotebook).";
      }
    } else if (name == "--output") {
      line.output = value;
    } else if (name == "--format") {
      if (value == "json") {
        line.format = ExportFormat::kJson;
      } else if (value == "md" || value == "markdown") {  // jrnl's names too
        line.format = ExportFormat::kMarkdown;
      } else if (value == "txt" || value == "text") {
        line.format = ExportFormat::kText;
      } else {
        return "Das Format " + value + " gibt es nicht (txt, md oder json).";
      }
    } else if (name == "--from" || name == "--to") {
      std::optional<store::Date> date = ParseCommandLineDate(value);
      // The conditional expression chooses which of the two fields receives the date.
      if (!date) return "Das Datum " + value + " ist ungültig (T.M.JJJJ oder JJJJ-MM-TT).";
      (name == "--from" ? line.from : line.to) = date;
    }
  }
  // Dates are compared by day number. The same day for --from and --to is allowed; for example,
  // --from 2.1.2025 with --to 1.1.2025 is refused.
  if (line.from && line.to && store::DayNumberOf(*line.from) > store::DayNumberOf(*line.to)) {
    return "--from liegt nach --to.";
  }
  return {};
}

// The arguments that are no options, as each command takes them.
std::string ApplyValues(const std::vector<std::string>& values, CommandLine& line) {
  // The name is used only for the message of the default case.
  const std::string name = NameOf(line.command);
  switch (line.command) {
    case Command::kStats:
      if (values.size() > 1) return "stats nimmt höchstens ein Jahr.";
      if (values.size() == 1) {
        // Short-circuiting means Number only ever sees exactly four digits. For example, "0999"
        // passes the length test but fails because 999 is below 1978, and "12345" fails on its
        // length.
        if (!AllDigits(values[0]) || values[0].size() != 4 || Number(values[0]) < 1978) {
          return "Das Jahr " + values[0] + " ist ungültig.";
        }
        line.stats_year = Number(values[0]);
      }
      return {};
    case Command::kSearch:
      if (values.empty()) return "search braucht einen Suchbegriff.";
      if (values.size() > 1) {
        return "search nimmt einen Suchbegriff; einen mit Leerzeichen in "
               "Anführungszeichen setzen.";
      }
      // Only one value is accepted, so an empty quoted term such as search "" is refused here
      // rather than matching every day.
      if (values[0].empty()) return "Der Suchbegriff ist leer.";
      line.term = values[0];
      return {};
    case Command::kImport:
      if (values.empty()) return "import braucht eine Quelle: eine Datei oder einen Ordner.";
      if (values.size() > 1) return "import nimmt nur eine Quelle.";
      // The message names "-" as a valid source; it is passed on unchanged like any other path.
      if (values[0].empty()) return "Die Quelle ist leer: eine Datei, ein Ordner oder -.";
      line.source = values[0];
      return {};
    case Command::kOnThisDay:
      if (values.size() > 1) return "on-this-day nimmt höchstens einen Tag.";
      if (values.size() == 1) {
        line.day_of_year = ParseDayOfYear(values[0]);
        if (!line.day_of_year) return "Der Tag " + values[0] + " ist ungültig (T.M.).";
      }
      return {};
    default:
      // export, check, seal and unseal take no plain values, so the first such value is named in
      // the error.
      if (!values.empty()) return "Zu " + name + " gehört kein " + values[0] + ".";
      return {};
  }
}

// line arrives by value with the global options already set. A help request wins over any error
// and turns the command into kHelp with help_for set. Otherwise the split, the options and the
// values are checked in that order, and the first error is returned. wrong, declared in one
// if-condition, stays in scope for the later else-if.
ParsedCommandLine ParseCommand(Command command, std::span<const std::string> arguments,
                               CommandLine line) {
  line.command = command;
  CommandArguments split = SplitCommandArguments(arguments, OptionsOf(command));
  if (split.help) {
    line.help_for = command;
    line.command = Command::kHelp;
  } else if (!split.error.empty()) {
    return Wrong(split.error);
  } else if (std::string wrong = ApplyOptions(split, line); !wrong.empty()) {
    return Wrong(wrong);
  } else if (wrong = ApplyValues(split.values, line); !wrong.empty()) {
    return Wrong(wrong);
  }
  ParsedCommandLine parsed;
  parsed.ok = true;
  parsed.line = std::move(line);
  return parsed;
}

}  // namespace

std::string_view HelpPointer() { return kHelpPointer; }

std::string_view UsageText() { return kUsage; }

std::string_view CommandHelp(Command command) {
  switch (command) {
    case Command::kExport: return kExportHelp;
    case Command::kCheck: return kCheckHelp;
    case Command::kStats: return kStatsHelp;
    case Command::kSearch: return kSearchHelp;
    case Command::kOnThisDay: return kOnThisDayHelp;
    case Command::kImport: return kImportHelp;
    case Command::kSeal: return kSealHelp;
    case Command::kUnseal: return kUnsealHelp;
    // kHelp, kVersion and any other command without its own text get the general usage.
    default: return kUsage;
  }
}

std::string VersionLine() { return std::string("velmo ") + VELMO_VERSION; }

// Two forms are accepted. JJJJ-MM-TT must be exactly 10 characters with dashes at positions 4 and
// 7 and digits in between. Anything else is read as T.M.JJJJ, with day and month of one or two
// digits and a year of exactly four. For example, "1.1.2025" splits at positions 1 and 3 into "1",
// "1" and "2025". "2025-1-1" is not 10 characters long, finds no dot in the dotted branch and is
// refused.
std::optional<store::Date> ParseCommandLineDate(std::string_view text) {
  store::Date date;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2),
                           day = text.substr(8, 2);
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
    date = store::Date{Number(day), Number(month), Number(year)};
  } else {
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
    date = store::Date{Number(day), Number(month), Number(year)};
  }
  // Only the digit shape is checked above; whether the day exists in the calendar is left to
  // store::IsValidDate.
  if (!store::IsValidDate(date)) return std::nullopt;
  return date;
}

std::optional<store::Date> ParseDayOfYear(std::string_view text) {
  // A single trailing dot is dropped, so "24.12." and "24.12" both parse. Anything after the
  // remaining dot is the month and must still be one or two digits.
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view day = text.substr(0, dot), month = text.substr(dot + 1);
  if (!AllDigits(day) || day.size() > 2 || !AllDigits(month) || month.size() > 2) {
    return std::nullopt;
  }
  // A leap year, so that 29.2. is a day of the year.
  const store::Date in_leap_year{Number(day), Number(month), 2000};
  if (!store::IsValidDate(in_leap_year)) return std::nullopt;
  // The date returned carries year 0; only its day and month come from the text.
  return store::Date{in_leap_year.day, in_leap_year.month, 0};
}

std::string SimilarCommand(std::string_view typed) {
  std::vector<std::string_view> names;
  for (const CommandName& known : kCommands) names.push_back(known.name);
  return Closest(typed, names);
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  size_t next = 0;
  bool have_journal = false;
  // Options that stand before the command.
  for (; next < arguments.size(); ++next) {
    const std::string& argument = arguments[next];
    if (argument == "--journal" || StartsWith(argument, "--journal=")) {
      if (have_journal) return Wrong("Die Option --journal steht mehr als einmal da.");
      have_journal = true;
      std::string dir;
      // Any argument longer than 9 characters here is "--journal=...", so the folder starts at
      // index 10. "--journal=" alone gives an empty folder and is refused below.
      if (argument.size() > 9) {
        dir = argument.substr(10);
      } else if (next + 1 < arguments.size() && !StartsWith(arguments[next + 1], "--")) {
        dir = arguments[++next];
      }
      if (dir.empty()) return Wrong("Die Option --journal braucht einen Ordner.");
      // A trailing '/' is added so that callers can build paths as folder + file name, as RunCheck
      // does.
      if (dir.back() != '/') dir += '/';
      line.journal_dir = dir;
      continue;
    }
    if (IsHelp(argument)) {
      // "velmo --help export" asks for the command's help.
      line.command = Command::kHelp;
      // After --help, at most one argument may follow, and it must be a command name. "velmo
      // --help" alone gives kHelp with no help_for.
      if (next + 1 < arguments.size()) {
        std::optional<Command> command = CommandNamed(arguments[next + 1]);
        if (!command || next + 2 < arguments.size()) {
          return Wrong("Zu " + argument + " gehört kein " + arguments[next + 1] + ".");
        }
        line.help_for = *command;
      }
      ParsedCommandLine parsed;
      parsed.ok = true;
      parsed.line = std::move(line);
      return parsed;
    }
    if (argument == "--version") {
      if (next + 1 < arguments.size()) {
        return Wrong("Zu --version gehört kein " + arguments[next + 1] + ".");
      }
      line.command = Command::kVersion;
      ParsedCommandLine parsed;
      parsed.ok = true;
      parsed.line = std::move(line);
      return parsed;
    }
    // The first argument that is not a global option ends this loop and is taken as the command.
    break;
  }
  // With no command, the line is returned with only the global options set, which the usage text
  // describes as starting the journal.
  if (next == arguments.size()) {
    ParsedCommandLine parsed;
    parsed.ok = true;
    parsed.line = std::move(line);
    return parsed;
  }

  const std::string& name = arguments[next];
  const std::span<const std::string> rest =
      std::span<const std::string>(arguments).subspan(next + 1);
  if (std::optional<Command> command = CommandNamed(name)) {
    return ParseCommand(*command, rest, std::move(line));
  }
  // An unknown option before the command is matched against the global options only. For example,
  // "--jornal" suggests "--journal" at distance 1, while a command option such as "--json" is too
  // far from all of them to get a suggestion.
  if (LooksLikeOption(name)) {
    const std::string_view option = std::string_view(name).substr(0, name.find('='));
    const std::array<std::string_view, 3> global = {"--journal", "--help", "--version"};
    return Wrong(WithSuggestion("Die Option " + std::string(option) + " gibt es nicht.",
                                Closest(option, global)));
  }
  return Wrong(WithSuggestion("Den Befehl " + name + " gibt es nicht.", SimilarCommand(name)));
}

// Checks the folder given with --journal. An empty journal_dir leaves the check as it was created.
// The trailing '/' added by ParseCommandLine is removed for Stat and for the messages, but "/"
// alone is kept as it is.
FolderCheck CheckJournalFolder(const CommandLine& line, store::FileSystem& files) {
  FolderCheck check;
  if (line.journal_dir.empty()) return check;
  std::string shown = line.journal_dir;
  if (shown.size() > 1) shown.pop_back();
  store::Result<store::EntryKind> kind = files.Stat(shown);
  if (!kind.ok()) {
    check.ok = false;
    check.message = kind.status().Message();
  } else if (*kind == store::EntryKind::kMissing) {
    // An import makes the folder of a new journal itself (a dry run
    // writes nothing, so it too needs the folder).
    if (line.command == Command::kImport && !line.dry_run) return check;
    check.ok = false;
    check.message = "Den Ordner " + shown + " gibt es nicht.";
  } else if (*kind != store::EntryKind::kDirectory) {
    check.ok = false;
    check.message = shown + " ist kein Ordner.";
  }
  return check;
}

}  // namespace velmo::cli
