/*
 * Tests for the export command, each run through SeededJournal with a parsed command line and a
 * typed password answer. The JSON output is parsed back by a small recursive reader: ReadDocument
 * calls ReadValue, which calls ReadString, and all of them advance one shared cursor over the
 * text. That output is then compared day by day with what the store loads with the password.
 * Further tests compare Markdown and plain text byte for byte and check the --from/--to range and
 * the --output file. They also check the password prompt, days left out as unreadable, refusal
 * while a pass is unfinished, and a journal folder that cannot be read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/export_formats.h"
#include "cli_test_support.h"
#include "lists/print_journal.h"
#include "lists/print_sink.h"
#include "store/password_change.h"
#include "store/redo_record.h"
#include "store/store_format.h"
#include "store/year_files.h"
#include "support/test_environment.h"

namespace velmo::cli {
namespace {

using testing::CommandOutcome;
using testing::SeededJournal;
using store::Date;

// A JSON reader just large enough for the export: objects, arrays,
// strings, integers and null. Anything else fails the test.
struct JsonValue;
using JsonObject = std::map<std::string, JsonValue>;
using JsonArray = std::vector<JsonValue>;
// Holds exactly one of null, integer, string, array or object. A std::get of the wrong alternative
// throws std::bad_variant_access, which gtest reports as a failure. Objects are keyed by std::map,
// so member order is not kept.
struct JsonValue {
  std::variant<std::nullptr_t, long, std::string, JsonArray, JsonObject> value;
};

// Keeps a string_view and a cursor into it, so the viewed text must outlive the reader. Every read
// skips blanks first through Peek or Take.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The whole text as one value.
  std::optional<JsonValue> ReadDocument() {
    std::optional<JsonValue> value = ReadValue();
    SkipBlanks();
    // Text left after the value fails the document: for "{}x" the cursor stops at 2 of 3.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // Uses isspace, which also accepts vertical tab and form feed as blanks.
  void SkipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  char Peek() {
    SkipBlanks();
    // At the end '\0' is returned; it matches no branch of ReadValue, so empty input fails.
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  bool Take(char c) {
    // Blanks are skipped before comparing, so "[ 1 , 2 ]" parses.
    if (Peek() != c) return false;
    ++at_;
    return true;
  }
  std::optional<JsonValue> ReadValue() {
    const char c = Peek();
    JsonValue value;
    if (c == '"') {
      std::optional<std::string> text = ReadString();
      if (!text) return std::nullopt;
      value.value = *text;
    } else if (c == 'n' && text_.substr(at_, 4) == "null") {
      at_ += 4;
      value.value = nullptr;
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      size_t used = 0;
      // std::stol reads the longest number at the start of a 24-character window, and used says
      // how far: "-3, ..." gives -3 with used 2. A lone "-" throws std::invalid_argument, which
      // fails the test.
      value.value = std::stol(std::string(text_.substr(at_, 24)), &used);
      at_ += used;
    } else if (Take('[')) {
      JsonArray array;
      // An empty array is taken whole here. Otherwise elements are separated by commas, and a
      // trailing comma as in "[1,]" fails because ReadValue meets ']'.
      if (!Take(']')) {
        do {
          std::optional<JsonValue> element = ReadValue();
          if (!element) return std::nullopt;
          array.push_back(std::move(*element));
        } while (Take(','));
        if (!Take(']')) return std::nullopt;
      }
      value.value = std::move(array);
    } else if (Take('{')) {
      JsonObject object;
      if (!Take('}')) {
        do {
          std::optional<std::string> key = ReadString();
          if (!key || !Take(':')) return std::nullopt;
          std::optional<JsonValue> member = ReadValue();
          if (!member) return std::nullopt;
          // A repeated key keeps the value read last.
          object[*key] = std::move(*member);
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
      }
      value.value = std::move(object);
    } else {
      return std::nullopt;
    }
    return value;
  }
  // Bytes from 0x80 up are copied unchanged, so UTF-8 passes through as raw bytes. A string with
  // no closing quote ends in nullopt after the loop.
  std::optional<std::string> ReadString() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      char c = text_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;  // must be escaped
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (at_ + 4 > text_.size()) return std::nullopt;
          // The four characters are read as hex: "001f" gives 31.
          unsigned code = std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16);
          at_ += 4;
          if (code >= 0x80) return std::nullopt;  // the export escapes only ASCII controls
          out += static_cast<char>(code);
          break;
        }
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }
  std::string_view text_;
  size_t at_ = 0;
};

// Zero-pads to YYYY-MM-DD; Date braces are day, month, year, so {5, 3, 1994} gives "1994-03-05".
std::string Iso(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Prepends the command name, parses, and runs RunExport in the journal's environment. typed is
// what the password prompt receives; nullopt means no answer at all. A parse failure is only an
// EXPECT, so the run still happens.
CommandOutcome Export(SeededJournal& journal, std::vector<std::string> options,
                      std::optional<std::string> typed = std::string(testing::kPassword)) {
  options.insert(options.begin(), "export");
  ParsedCommandLine parsed = ParseCommandLine(options);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return journal.Run([&](const CommandEnvironment& e) { return RunExport(parsed.line, e); },
                     typed);
}

TEST(ExportTest, JsonReadBackEqualsEveryStoredDay) {
  SeededJournal journal;
  journal.SeedEveryKind();
  // A damaged record: its block reaches past the end of the month file.
  journal.Save({15, 6, 1997}, "Wird abgeschnitten.", 2, false, false);
  std::string june = testing::ReadFileBytes(journal / "06_1997.TXT");
  // Removing the month file's last byte leaves the 15.6.1997 block reaching past the end, as the
  // expected message states.
  testing::WriteFileBytes(journal / "06_1997.TXT", june.substr(0, june.size() - 1));

  CommandOutcome outcome = Export(journal, {});
  // The damaged day is left out with kExitDaysLeftOut, yet the rest of the export is still written
  // to standard output.
  ASSERT_EQ(outcome.code, kExitDaysLeftOut) << outcome.err;
  EXPECT_EQ(outcome.err,
            "velmo: 15.6.1997 ausgelassen: der Text reicht über das Ende der Monatsdatei "
            "hinaus (06_1997.TXT)\n");
  ASSERT_EQ(outcome.out.back(), '\n');
  std::optional<JsonValue> document = JsonReader(outcome.out).ReadDocument();
  ASSERT_TRUE(document) << outcome.out;
  JsonObject& top = std::get<JsonObject>(document->value);
  EXPECT_EQ(std::get<std::string>(top["format"].value), "velmo");
  EXPECT_EQ(std::get<long>(top["version"].value), 1);
  JsonObject& range = std::get<JsonObject>(top["range"].value);
  EXPECT_EQ(std::get<std::string>(range["from"].value), "1996-02-28");
  // The expected range ends on 15.6.1997 even though that day is missing from the entries.
  EXPECT_EQ(std::get<std::string>(range["to"].value), "1997-06-15");
  // Exactly format, version, range and entries, and nothing more.
  EXPECT_EQ(top.size(), 4u);
  std::vector<JsonObject> exported;
  for (JsonValue& entry : std::get<JsonArray>(top["entries"].value)) {
    exported.push_back(std::get<JsonObject>(entry.value));
  }
  std::vector<JsonObject>* days = &exported;

  // Every day the store holds (a text, a mood or a last-edit date), loaded
  // through the store with the password.
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = journal.path();
  // With the password set, enciphered days load deciphered for the comparison.
  context.password = testing::kPassword;
  std::vector<store::EntryRecord> stored;
  // Walks one day at a time from 1.1.1996 through 31.12.1997, comparing day numbers so that month
  // and year changes need no special case.
  for (Date date = {1, 1, 1996}; store::DayNumberOf(date) <= store::DayNumberOf(31, 12, 1997);
       date = store::StepDate(date, 1, 0)) {
    store::EntryRecord entry;
    entry.date = date;
    store::Status loaded = store::LoadEntry(context, entry);
    // The truncated day must load as a damaged block; it is skipped because the export left it
    // out.
    if (date == Date{15, 6, 1997}) {
      EXPECT_TRUE(store::IsDamagedBlock(loaded)) << loaded.Describe();
      continue;
    }
    ASSERT_TRUE(loaded.ok()) << loaded.Describe();
    // A day counts as stored when it has text, a mood or a last-edit date, so a mood-only day is
    // included.
    if (!entry.text.empty() || entry.mood != 0 || !entry.last_edit.IsEmpty()) {
      stored.push_back(entry);
    }
  }
  ASSERT_EQ(stored.size(), 6u);
  // Same count and, through the indexed loop, the same date order as the store walk.
  ASSERT_EQ(days->size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    const store::EntryRecord& entry = stored[i];
    JsonObject& day = (*days)[i];
    SCOPED_TRACE(Iso(entry.date));
    EXPECT_EQ(std::get<std::string>(day["date"].value), Iso(entry.date));
    EXPECT_EQ(std::get<std::string>(day["weekday"].value),
              store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(entry.date))]);
    EXPECT_EQ(std::get<long>(day["mood"].value), entry.mood);
    EXPECT_EQ(std::get<std::string>(day["last_edit"].value), Iso(entry.last_edit));
    // The text in UTF-8 with LF for CR LF; a lone CR or LF stays.
    std::string expected = entry.text;
    // Only the CR of each CR LF pair is erased: "a\r\nb" becomes "a\nb", while a lone CR or LF
    // stays. The result is then converted from code page 850 to UTF-8.
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
    EXPECT_EQ(std::get<std::string>(day["text"].value), tk::Utf8FromCp850(expected));
  }
  EXPECT_EQ(std::get<std::string>((*days)[0]["text"].value),
            "Komprimiert und verschlüsselt.\nZweite Zeile.");
  EXPECT_EQ(std::get<std::string>((*days)[1]["weekday"].value), "Donnerstag");  // 29.2.1996
  EXPECT_EQ(std::get<std::string>((*days)[4]["text"].value),
            "Neujahr\nmit einzelnem LF und CR\rallein.");
  // The day saved with a mood and no text.
  EXPECT_EQ(std::get<std::string>((*days)[5]["date"].value), "1997-01-02");
  EXPECT_EQ(std::get<long>((*days)[5]["mood"].value), 7);
  EXPECT_EQ(std::get<std::string>((*days)[5]["text"].value), "");
}

TEST(ExportTest, JsonEscapesEveryControlCharacter) {
  // Eleven bytes: a, quote, b, backslash, c, then \n, \r, \t, 0x01, 0x1f and 0x7f. ExportDay takes
  // date, mood, last edit and text in that order.
  ExportDay day{{5, 3, 1994}, -3, {12, 3, 1994}, std::string("a\"b\\c\n\r\t\x01\x1f\x7f", 11)};
  std::string entry;
  AppendJsonEntry(entry, day);
  EXPECT_EQ(entry,
            "{\"date\": \"1994-03-05\", \"weekday\": \"Samstag\", \"mood\": -3, "
            "\"last_edit\": \"1994-03-12\", \"text\": \"a\\\"b\\\\c\\n\\r\\t\\u0001\\u001f"
            "\\u007f\"}");
  // With no range and no days, both range ends are null and entries is an empty array.
  EXPECT_EQ(ExportAll(ExportFormat::kJson, {}, {}),
            "{\n  \"format\": \"velmo\",\n  \"version\": 1,\n"
            "  \"range\": {\"from\": null, \"to\": null},\n  \"entries\": []\n}\n");
  // A default-constructed Date as last edit is written as null.
  day.last_edit = {};
  EXPECT_NE(ExportAll(ExportFormat::kJson, {}, {day}).find("\"last_edit\": null"),
            std::string::npos);
}

class TwoDays : public ::testing::Test {
 protected:
  // Returns the journal folder's last path component. The path ends in '/', so it is popped first.
  // Each '_' gets a backslash before it, as the Markdown heading expects: "x_y/" gives "x\_y".
  std::string JournalFolderName() const {
    std::string path = journal_.path();
    path.pop_back();
    std::string name;
    for (char ch : path.substr(path.rfind('/') + 1)) {
      if (ch == '_') name += '\\';
      name += ch;
    }
    return name;
  }
  void SetUp() override {
    journal_.Save({5, 3, 1994}, "Erste Zeile\r\nzweite Zeile mit Ä", -3, true, false);
    // The text ends in CR LF, and the last-edit date 7.3.1994 is given explicitly.
    journal_.Save({6, 3, 1994}, "Nur eine Zeile.\r\n", 10, false, false, {7, 3, 1994});
  }
  SeededJournal journal_;
};

// In Markdown a line break inside the text becomes a backslash and newline. A trailing line break
// is written as "&#10;" so that it is not lost. Headings carry German weekday and month names.
TEST_F(TwoDays, MarkdownByteForByte) {
  CommandOutcome outcome = Export(journal_, {"--format=md"});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out,
            "# Tagebuch " + JournalFolderName() + ": Samstag, 5. März 1994 bis Sonntag, 6. März 1994\n"
            "\n"
            "## Samstag, 5. März 1994\n"
            "\n"
            "Stimmung: -3, zuletzt geändert: 12.3.1996\n"
            "\n"
            "Erste Zeile\\\n"
            "zweite Zeile mit Ä\n"
            "\n"
            "## Sonntag, 6. März 1994\n"
            "\n"
            "Stimmung: 10, zuletzt geändert: 7.3.1994\n"
            "\n"
            "Nur eine Zeile.&#10;\n");
}

// Each day gets a header between two rules of 70 '='. Day and month are padded with a space to
// width two (" 5. 3.1994"), and the mood to width three (" -3"). Days are separated by a blank
// line.
TEST_F(TwoDays, TextByteForByteAndAsPrinted) {
  CommandOutcome outcome = Export(journal_, {"--format=txt"});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  const std::string rule(70, '=');
  EXPECT_EQ(outcome.out,
            rule + "\n" +
                "Tagebuch-Eintrag für den  5. 3.1994 (Stand: 12. 3.1996), Stimmung:  -3\n" +
                rule + "\n" + "Erste Zeile\nzweite Zeile mit Ä\n\n" + rule + "\n" +
                "Tagebuch-Eintrag für den  6. 3.1994 (Stand:  7. 3.1994), Stimmung:  10\n" +
                rule + "\n" + "Nur eine Zeile.\n");

  // The printed form without margin and page breaks, in UTF-8 with LF.
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = journal_.path();
  lists::StringPrintSink sink;
  // Prints March 1994 into a string sink so the export can be compared with the print.
  ASSERT_EQ(lists::PrintJournal(context, "1.3.1994", "31.3.1994", "", "99999", sink).outcome,
            lists::PrintOutcome::kDone);
  std::string printed = sink.bytes();
  EXPECT_EQ(printed.find('\f'), std::string::npos);
  // The print ends with the text's last byte, here its line break.
  ASSERT_EQ(printed.substr(printed.size() - 2), "\r\n");
  EXPECT_EQ(outcome.out, ExportedText(printed));
}

// --from and --to are inclusive and accept leading zeros, and their order on the line does not
// matter. A range holding no days is still exit kExitDone, with the given end in range and the
// other end null.
TEST_F(TwoDays, RangeTakesTheDaysFromAndTo) {
  CommandOutcome outcome = Export(journal_, {"--format=md", "--from=6.3.1994"});
  EXPECT_EQ(outcome.out.find("## Samstag"), std::string::npos);
  EXPECT_NE(outcome.out.find("## Sonntag, 6. März 1994"), std::string::npos);
  outcome = Export(journal_, {"--format=md", "--to=05.03.1994", "--from=1.1.1990"});
  EXPECT_NE(outcome.out.find("## Samstag"), std::string::npos);
  EXPECT_EQ(outcome.out.find("## Sonntag"), std::string::npos);
  outcome = Export(journal_, {"--from=7.3.1994"});
  EXPECT_EQ(outcome.out,
            "{\n  \"format\": \"velmo\",\n  \"version\": 1,\n"
            "  \"range\": {\"from\": \"1994-03-07\", \"to\": null},\n  \"entries\": []\n}\n");
  EXPECT_EQ(outcome.code, kExitDone);
}

TEST_F(TwoDays, OutputFileIsPrivateAndNothingElseIsLeftBehind) {
  testing::TempDirectory elsewhere{velmo::store::testing::kOnDisk};
  const std::string name = elsewhere / "tagebuch.json";
  testing::WriteFileBytes(name, "old content");
  ::chmod(name.c_str(), 0644);
  CommandOutcome outcome = Export(journal_, {"--output=" + name});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  // With --output nothing goes to standard output.
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(testing::ReadFileBytes(name).substr(0, 2), "{\n");
  EXPECT_EQ(store::testing::ModeOf(name), 0600u);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(elsewhere.path())) {
    ++files;
  }
  // Only the output file remains in the folder: no temporary or second file is left.
  EXPECT_EQ(files, 1);

  // A folder that cannot take the file: exit 2, the old file stays.
  outcome = Export(journal_, {"--output=" + elsewhere.path() + "missing/x.json"});
  EXPECT_EQ(outcome.code, kExitFileFailed);
  // The error message names the folder path that failed.
  EXPECT_NE(outcome.err.find("missing"), std::string::npos) << outcome.err;
}

// Wrong, empty and missing answers are all refused the same way, and no output file is created. An
// umlaut password is compared after converting the typed UTF-8.
TEST(ExportTest, PasswordIsAskedAndCheckedLikeTheGate) {
  SeededJournal journal;
  journal.SeedEveryKind();
  // The gate ignores the case of a-z.
  EXPECT_EQ(Export(journal, {}, "rOSE").code, kExitDone);
  for (std::optional<std::string> typed :
       {std::optional<std::string>("Rosen"), std::optional<std::string>(""),
        std::optional<std::string>()}) {
    // A fresh folder each round, so PathExists sees only this round's file.
    testing::TempDirectory elsewhere{velmo::store::testing::kOnDisk};
    const std::string name = elsewhere / "out.json";
    CommandOutcome outcome = Export(journal, {"--output=" + name}, typed);
    EXPECT_EQ(outcome.code, kExitRefused);
    EXPECT_EQ(outcome.err, "Das Passwort ist falsch.\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(store::testing::PathExists(name));
  }

  // A password with an umlaut: typed in UTF-8, kept in code page 850.
  SeededJournal umlaut;
  umlaut.SetPassword(tk::Cp850FromUtf8("Grün"));
  umlaut.Save({1, 1, 2000}, "x", 0, false, false);
  // "GRÜN" matches the stored "Grün", so the comparison also equates the umlaut's two cases.
  // "GRUN" without the umlaut is refused.
  EXPECT_EQ(Export(umlaut, {}, "GRÜN").code, kExitDone);
  EXPECT_EQ(Export(umlaut, {}, "GRUN").code, kExitRefused);

  // No password set: nothing is asked.
  SeededJournal open;
  open.Save({1, 1, 2000}, "x", 0, false, false);
  bool asked = false;
  ParsedCommandLine parsed = ParseCommandLine({"export"});
  CommandOutcome outcome = open.Run([&](const CommandEnvironment& e) {
    CommandEnvironment counting = e;
    // Swaps the prompt for one that records being called; asked staying false shows no prompt
    // happened.
    counting.read_password = [&] {
      asked = true;
      return std::optional<std::string>();
    };
    return RunExport(parsed.line, counting);
  });
  EXPECT_EQ(outcome.code, kExitDone);
  EXPECT_FALSE(asked);
}

// Runs with no password answer. Of four days only 2.3. stays readable, and each unreadable day is
// named on stderr.
TEST(ExportTest, UnreadableDaysAreLeftOutAndNamed) {
  SeededJournal journal;
  journal.Save({1, 3, 1996}, "Erster Tag", 1, false, false);
  journal.Save({2, 3, 1996}, "Zweiter Tag", 2, false, false);
  journal.Save({3, 3, 1996}, "Dritter Tag, verschlüsselt", 3, true, true);
  journal.Save({4, 3, 1996}, "Vierter Tag", 4, false, false);
  // 1.3. runs into the block of 2.3.; 4.3. reaches past the end of the
  // month file; 3.3. is enciphered and no password file exists.
  store::IndexRecord first = {};
  const std::string index = journal / "VLM_1996.IDX";
  std::string bytes = testing::ReadFileBytes(index);
  // Index records are 32 bytes each at DayIndexInYear times 32. They are decoded from and spliced
  // back into the in-memory copy, which is written to disk once after both edits.
  auto record_at = [&](int day) {
    return store::DecodeIndexRecord(reinterpret_cast<const uint8_t*>(bytes.data()) +
                                    store::DayIndexInYear({day, 3, 1996}) * 32);
  };
  auto put = [&](int day, const store::IndexRecord& record) {
    store::EncodedIndexRecord encoded = store::EncodeIndexRecord(record);
    bytes.replace(static_cast<size_t>(store::DayIndexInYear({day, 3, 1996})) * 32, 32,
                  reinterpret_cast<const char*>(encoded.data()), 32);
  };
  first = record_at(1);
  // Three bytes longer, so the 1.3. text runs into the block of 2.3.
  first.length += 3;
  put(1, first);
  store::IndexRecord fourth = record_at(4);
  // One byte longer, so the 4.3. text reaches past the end of the month file.
  fourth.length += 1;
  put(4, fourth);
  testing::WriteFileBytes(index, bytes);

  CommandOutcome outcome = Export(journal, {"--format=md"}, std::nullopt);
  EXPECT_EQ(outcome.code, kExitDaysLeftOut);
  EXPECT_NE(outcome.out.find("Zweiter Tag"), std::string::npos);
  EXPECT_EQ(outcome.out.find("Erster Tag"), std::string::npos);
  EXPECT_EQ(outcome.out.find("Dritter"), std::string::npos);
  EXPECT_EQ(outcome.out.find("Vierter"), std::string::npos);
  EXPECT_NE(outcome.err.find("1.3.1996 ausgelassen"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("3.3.1996 ausgelassen: der Eintrag ist verschlüsselt"),
            std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("4.3.1996 ausgelassen"), std::string::npos) << outcome.err;
  // The readable day 2.3. must not be mentioned on stderr.
  EXPECT_EQ(outcome.err.find("2.3.1996"), std::string::npos) << outcome.err;
}

// The export and the stats command both refuse with kExitFileFailed and print nothing to standard
// output while any one of these files exists.
TEST(ExportTest, AnUnfinishedPassIsNotRead) {
  // A round of a pass keeps each month's new text under its own name.
  for (const char* name : {store::kTemporaryFileName, "03_1996.TMP", store::kRedoRecordFileName,
                           store::kPasswordChangeFileName}) {
    SCOPED_TRACE(name);
    SeededJournal journal;
    journal.Save({1, 3, 1996}, "Erster Tag", 1, false, false);
    testing::WriteFileBytes(journal / name, "x");
    CommandOutcome outcome = Export(journal, {});
    EXPECT_EQ(outcome.code, kExitFileFailed);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("VELMO muss einmal gestartet werden"), std::string::npos)
        << outcome.err;
    ParsedCommandLine stats = ParseCommandLine({"stats"});
    // The same refusal is expected from stats, which reads the same store.
    outcome = journal.Run([&](const CommandEnvironment& e) { return RunStats(stats.line, e); });
    EXPECT_EQ(outcome.code, kExitFileFailed);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(ExportTest, AFolderThatCannotBeReadIsExitTwo) {
  SeededJournal journal;
  CommandOutcome outcome = journal.Run([&](const CommandEnvironment& e) {
    CommandEnvironment missing = e;
    // Appending "gone/" points at a folder that does not exist; the error must name it.
    missing.journal_dir = e.journal_dir + "gone/";
    return RunExport(CommandLine{}, missing);
  });
  EXPECT_EQ(outcome.code, kExitFileFailed);
  EXPECT_NE(outcome.err.find("gone"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace velmo::cli
