#include "cli/export_formats.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "codepage/codepage.h"

namespace velmo::cli {
namespace {

constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "Januar", "Februar", "März",     "April",   "Mai",     "Juni",
    "Juli", "August", "September", "Oktober", "November", "Dezember"};

std::string IsoDate(const store::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string Number(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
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

void EndWithLineFeed(std::string& out) {
  if (out.empty() || out.back() != '\n') out += '\n';
}

std::string ShortDate(const store::Date& date) {
  if (date.IsEmpty()) return "nie";
  return std::to_string(date.day) + "." + std::to_string(date.month) + "." +
         std::to_string(date.year);
}

}  // namespace

std::string ExportedText(const std::string& cp850_text) {
  std::string lf;
  lf.reserve(cp850_text.size());
  for (size_t i = 0; i < cp850_text.size(); ++i) {
    if (cp850_text[i] == '\r' && i + 1 < cp850_text.size() && cp850_text[i + 1] == '\n') continue;
    lf += cp850_text[i];
  }
  return tk::Utf8FromCp850(lf);
}

std::string DateInWords(const store::Date& date) {
  return std::string(store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(date))]) + ", " +
         std::to_string(date.day) + ". " +
         std::string(kMonthNames[static_cast<size_t>(date.month)]) + " " +
         std::to_string(date.year);
}

std::string ExportJson(const std::vector<ExportDay>& days) {
  if (days.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < days.size(); ++i) {
    const ExportDay& day = days[i];
    out += "  {\"date\": \"" + IsoDate(day.date) + "\", \"weekday\": \"";
    out += store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(day.date))];
    out += "\", \"mood\": ";
    out += std::to_string(day.mood);
    out += ", \"last_edit\": ";
    if (day.last_edit.IsEmpty()) {
      out += "null";
    } else {
      out += '"';
      out += IsoDate(day.last_edit);
      out += '"';
    }
    out += ", \"text\": ";
    AppendJsonString(out, day.text);
    out += i + 1 < days.size() ? "},\n" : "}\n";
  }
  out += "]\n";
  return out;
}

std::string ExportMarkdown(const std::vector<ExportDay>& days) {
  std::string out;
  for (const ExportDay& day : days) {
    if (!out.empty()) out += '\n';
    out += "## " + DateInWords(day.date) + "\n\n";
    out += "Stimmung: " + std::to_string(day.mood) + ", zuletzt geändert: " +
           ShortDate(day.last_edit) + "\n\n";
    out += day.text;
    EndWithLineFeed(out);
  }
  return out;
}

std::string ExportText(const std::vector<ExportDay>& days) {
  const std::string separator = std::string(70, '=') + "\n";
  std::string out;
  for (size_t i = 0; i < days.size(); ++i) {
    const ExportDay& day = days[i];
    out += separator;
    out += "Tagebuch-Eintrag für den " + Number(day.date.day, 2) + "." +
           Number(day.date.month, 2) + "." + Number(day.date.year, 4) + " (Stand: " +
           Number(day.last_edit.day, 2) + "." + Number(day.last_edit.month, 2) + "." +
           Number(day.last_edit.year, 4) + "), Stimmung: " + Number(day.mood, 3) + "\n";
    out += separator;
    out += day.text;
    // As printed: the text's last line is ended and an empty line follows,
    // whatever the text itself ends with; only the file's very end gets no
    // second line end.
    if (i + 1 < days.size()) {
      out += "\n\n";
    } else {
      EndWithLineFeed(out);
    }
  }
  return out;
}

}  // namespace velmo::cli
