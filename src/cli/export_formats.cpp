/*
 * Turns exported days into JSON, Markdown or plain text. MakeExportWriter picks a writer. The
 * caller then calls Begin once, Day for each day and End once, and each call appends to a string
 * the caller owns. The JSON and text writers remember between calls whether a day was already
 * written. The free functions do the conversions: JSON strings get control bytes escaped, Markdown
 * lines get every character escaped that could open a block or markup, ExportedText turns a stored
 * text into UTF-8 with LF line ends, and BlankControlCharacters prepares text for a terminal.
 */
#include "cli/export_formats.h"

#include <array>
#include <cstdio>

#include "codepage/codepage.h"

namespace velmo::cli {
namespace {

// Index 0 is empty, so a month number from 1 to 12 picks its name directly.
constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "Januar", "Februar", "März",     "April",   "Mai",     "Juni",
    "Juli", "August", "September", "Oktober", "November", "Dezember"};

// Right-aligned in `width` places with blanks, not zeros: Number(5, 2) gives " 5".
std::string Number(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

std::string ShortDate(const store::Date& date) {
  // An empty date shows as "nie" (never).
  if (date.IsEmpty()) return "nie";
  return std::to_string(date.day) + "." + std::to_string(date.month) + "." +
         std::to_string(date.year);
}

void AppendJsonDate(std::string& out, const store::Date& date) {
  if (date.IsEmpty()) {
    out += "null";
  } else {
    out += '"';
    out += IsoDate(date);
    out += '"';
  }
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// One line of a paragraph, without its line break.
void AppendMarkdownLine(std::string& out, std::string_view line) {
  // Leading and trailing blanks are written as character references, &#32; for a space and &#9;
  // for a tab. "  a " becomes "&#32;&#32;a&#32;".
  size_t begin = 0;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  size_t end = line.size();
  while (end > begin && IsBlank(line[end - 1])) --end;
  auto blank_reference = [&](char ch) { out += ch == ' ' ? "&#32;" : "&#9;"; };
  for (size_t i = 0; i < begin; ++i) blank_reference(line[i]);
  // What a line may start with to open a block: a heading, a list item, a
  // thematic break or setext underline, a code fence. A line led by a
  // character reference starts none of them.
  size_t digits = 0;
  // Only a line without leading blanks can be taken for an ordered list item. Up to 10 leading
  // digits are counted, and at most 9 make a list number, so "12. Mai" is written as "12\. Mai".
  if (begin == 0) {
    while (digits < end && digits < 10 && line[digits] >= '0' && line[digits] <= '9') ++digits;
  }
  for (size_t i = begin; i < end; ++i) {
    const char ch = line[i];
    switch (ch) {
      // Inline markup characters are escaped wherever they stand. A lone CR becomes &#13;, so it
      // cannot break the line.
      case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '>':
      case '&':
        out += '\\';
        out += ch;
        continue;
      case '\r':
        out += "&#13;";
        continue;
      default: break;
    }
    // These characters are escaped only as the line's very first character. After leading blanks,
    // i is never 0, because those blanks have already become references.
    const bool block_start = i == 0 && (ch == '#' || ch == '+' || ch == '-' || ch == '=' ||
                                        ch == '~' || ch == '|');
    const bool list_number = begin == 0 && digits > 0 && digits <= 9 && i == digits &&
                             (ch == '.' || ch == ')');
    if (block_start || list_number) out += '\\';
    out += ch;
  }
  for (size_t i = end; i < line.size(); ++i) blank_reference(line[i]);
}

class JsonWriter : public ExportWriter {
 public:
  void Begin(const ExportRange& range, std::string& out) override {
    out += "{\n  \"format\": \"velmo\",\n  \"version\": 1,\n  \"range\": {\"from\": ";
    AppendJsonDate(out, range.from);
    out += ", \"to\": ";
    AppendJsonDate(out, range.to);
    out += "},\n  \"entries\": [";
  }
  void Day(const ExportDay& day, std::string& out) override {
    // The first entry gets no comma, and an export without days ends with "entries": [].
    out += any_ ? ",\n    " : "\n    ";
    any_ = true;
    AppendJsonEntry(out, day);
  }
  void End(std::string& out) override { out += any_ ? "\n  ]\n}\n" : "]\n}\n"; }

 private:
  bool any_ = false;
};

class MarkdownWriter : public ExportWriter {
 public:
  explicit MarkdownWriter(std::string journal_name) : journal_name_(std::move(journal_name)) {}
  void Begin(const ExportRange& range, std::string& out) override {
    out += "# Tagebuch";
    if (!journal_name_.empty()) {
      out += ' ';
      AppendMarkdownLine(out, journal_name_);
    }
    // The range goes into the heading only when both ends are known. With no bound given and no
    // day held, the heading stays bare.
    if (!range.from.IsEmpty() && !range.to.IsEmpty()) {
      out += ": " + DateInWords(range.from) + " bis " + DateInWords(range.to);
    }
    out += '\n';
  }
  void Day(const ExportDay& day, std::string& out) override {
    out += "\n## " + DateInWords(day.date) + "\n\n";
    out += "Stimmung: " + std::to_string(day.mood) + ", zuletzt geändert: " +
           ShortDate(day.last_edit) + "\n";
    if (!day.text.empty()) {
      out += '\n';
      out += MarkdownParagraph(day.text);
      out += '\n';
    }
  }
  void End(std::string&) override {}

 private:
  std::string journal_name_;
};

class TextWriter : public ExportWriter {
 public:
  void Begin(const ExportRange&, std::string&) override {}
  void Day(const ExportDay& day, std::string& out) override {
    const std::string separator = std::string(70, '=') + "\n";
    // As printed: the text's last line is ended and an empty line follows,
    // whatever the text itself ends with; only the file's very end gets no
    // second line end.
    if (any_) out += "\n\n";
    any_ = true;
    out += separator;
    out += "Tagebuch-Eintrag für den " + Number(day.date.day, 2) + "." +
           Number(day.date.month, 2) + "." + Number(day.date.year, 4) + " (Stand: " +
           Number(day.last_edit.day, 2) + "." + Number(day.last_edit.month, 2) + "." +
           Number(day.last_edit.year, 4) + "), Stimmung: " + Number(day.mood, 3) + "\n";
    out += separator;
    out += day.text;
    // Remembered for End: a text that is empty or ends in a line feed needs no line end added at
    // the end of the file.
    ends_with_line_feed_ = day.text.empty() || day.text.back() == '\n';
  }
  void End(std::string& out) override {
    if (any_ && !ends_with_line_feed_) out += '\n';
  }

 private:
  bool any_ = false;
  bool ends_with_line_feed_ = false;
};

}  // namespace

std::string IsoDate(const store::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendJsonEntry(std::string& out, const ExportDay& day) {
  out += "{\"date\": \"" + IsoDate(day.date) + "\", \"weekday\": \"";
  out += store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(day.date))];
  out += "\", \"mood\": ";
  out += std::to_string(day.mood);
  out += ", \"last_edit\": ";
  AppendJsonDate(out, day.last_edit);
  out += ", \"text\": ";
  AppendJsonString(out, day.text);
  out += '}';
}

// Every format but Markdown and text reaches the JSON writer below.
std::unique_ptr<ExportWriter> MakeExportWriter(ExportFormat format, std::string journal_name) {
  switch (format) {
    case ExportFormat::kMarkdown: return std::make_unique<MarkdownWriter>(std::move(journal_name));
    case ExportFormat::kText: return std::make_unique<TextWriter>();
    case ExportFormat::kJson: break;
  }
  return std::make_unique<JsonWriter>();
}

// Builds the whole export in one string from days held all at once; RunExport instead drives a
// writer through its sink.
std::string ExportAll(ExportFormat format, const ExportRange& range,
                      const std::vector<ExportDay>& days, const std::string& journal_name) {
  std::unique_ptr<ExportWriter> writer = MakeExportWriter(format, journal_name);
  std::string out;
  writer->Begin(range, out);
  for (const ExportDay& day : days) writer->Day(day, out);
  writer->End(out);
  return out;
}

std::string MarkdownParagraph(std::string_view text) {
  std::string out;
  size_t start = 0;
  // Every line but the first is preceded by a hard break, a backslash and a line feed. An empty
  // last line, left by a final line feed, becomes &#10;. "a\nb\n" gives "a", backslash, line feed,
  // "b", "&#10;".
  for (bool first = true;; first = false) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (!first) {
      // A hard break cannot end a paragraph: the text's final line break
      // is written as a character reference instead.
      out += last && line.empty() ? "&#10;" : "\\\n";
    }
    AppendMarkdownLine(out, line);
    if (last) break;
    start = end + 1;
  }
  return out;
}

std::string ExportedText(const std::string& cp850_text) {
  std::string lf;
  lf.reserve(cp850_text.size());
  for (size_t i = 0; i < cp850_text.size(); ++i) {
    // Only a CR directly before an LF is dropped, and a lone CR stays. The code page 850 bytes are
    // then turned into UTF-8.
    if (cp850_text[i] == '\r' && i + 1 < cp850_text.size() && cp850_text[i + 1] == '\n') continue;
    lf += cp850_text[i];
  }
  return tk::Utf8FromCp850(lf);
}

// A date such as 28.2.1996 gives its weekday name, a comma, then "28. Februar 1996".
std::string DateInWords(const store::Date& date) {
  return std::string(store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(date))]) + ", " +
         std::to_string(date.day) + ". " +
         std::string(kMonthNames[static_cast<size_t>(date.month)]) + " " +
         std::to_string(date.year);
}

void BlankControlCharacters(std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // C0 controls other than line feed and tab, and DEL, each become one blank.
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
      out += ' ';
    } else if (byte == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      out += ' ';  // a C1 control, U+0080..U+009F
      // Skips the second byte, so the two bytes of the control become a single blank.
      ++i;
    } else {
      out += utf8[i];
    }
  }
  utf8 = std::move(out);
}

}  // namespace velmo::cli
