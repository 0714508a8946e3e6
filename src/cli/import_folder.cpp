/*
 * Turns a folder into an import source in one of two forms: a tree of day files named by a leading
 * ISO date or by jrnl's YYYY/MM/DD.txt layout, or a flat folder of RedNotebook month files
 * (YYYY-MM.txt holding YAML). OpenFolderSource settles the form, then FolderSource::Scan walks the
 * tree once without following links, keeping the dated files and naming every other entry with its
 * reason. Scan sorts the files by day and then by relative path. ForEachDay may then run more than
 * once; each run reads the files in that order and hands one SourceDay at a time to `take`, with
 * texts cut to kKeptSourceText bytes and `longer` set.
 */
#include "cli/import_folder.h"

#include <algorithm>
#include <cerrno>

#include "cli/command_prologue.h"
#include "cli/output_file.h"
#include "cli/yaml_document.h"

namespace velmo::cli {
// A named namespace: the command-line library is also compiled as one unit.
namespace folder_import {

// Folders below the imported one that are searched at most; no loop can
// form (links are never followed), this only bounds a pathological tree.
constexpr int kMaxFolderDepth = 32;
// The largest month file of RedNotebook that is read: 31 days of the longest
// texts the journal keeps are far less.
constexpr uint64_t kMaxMonthFileBytes = 16u * 1024 * 1024;

// An empty piece is no number, so a name part that is cut short never passes as digits.
bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// ASCII letters only; the bytes of UTF-8 letters such as "Ä" stay as they are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower;
}

// Case does not count: "Notiz.MD" and "a.Txt" are day file extensions too.
bool IsDayFileExtension(std::string_view extension) {
  const std::string lower = Lower(extension);
  return lower == "md" || lower == "txt" || lower == "markdown";
}

// "2024-01-10" or "2024_01_10" at the start of `stem` (one separator for
// both places); the ISO form of it in `iso`.
bool LeadingDate(std::string_view stem, std::string& iso, size_t& length) {
  // The size is checked first, so every substring below lies inside `stem`. Example:
  // "2024_01_10_walk" gives iso "2024-01-10" and length 10. "2024-01_10" fails because both
  // separators must be the same. Whether the date exists is left to FromIso.
  if (stem.size() < 10 || !IsDigits(stem.substr(0, 4)) || !IsDigits(stem.substr(5, 2)) ||
      !IsDigits(stem.substr(8, 2))) {
    return false;
  }
  const char separator = stem[4];
  if ((separator != '-' && separator != '_') || stem[7] != separator) return false;
  iso = std::string(stem.substr(0, 4)) + "-" + std::string(stem.substr(5, 2)) + "-" +
        std::string(stem.substr(8, 2));
  length = 10;
  return true;
}

// ParseIsoDate rejects dates that do not exist, such as 2023-02-30; the reason then names the date
// as it was written.
DayFileName FromIso(const std::string& iso) {
  DayFileName name;
  name.date = ParseIsoDate(iso);
  if (!name.date) name.reason = "das Datum " + iso + " gibt es nicht";
  return name;
}

}  // namespace folder_import

// The extension is checked first, then a leading date, then the jrnl layout. The RedNotebook test
// only picks a better reason for a name that is no day.
DayFileName ClassifyDayFileName(std::string_view relative) {
  using namespace folder_import;
  const size_t slash = relative.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? relative
                                                                : relative.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // `dot == 0` rejects a name such as ".md" that has no stem; only the last dot counts, so
  // "a.tar.md" has the stem "a.tar".
  if (dot == std::string_view::npos || dot == 0 || !IsDayFileExtension(base.substr(dot + 1))) {
    return DayFileName{std::nullopt, "keine Tagesdatei (.md oder .txt)"};
  }
  const std::string_view stem = base.substr(0, dot);
  std::string iso;
  size_t length = 0;
  // A date followed by anything but the end, '_', ' ', '-' or '.' is no leading date:
  // "2024-01-10x.md" falls through to the other forms.
  if (LeadingDate(stem, iso, length)) {
    // The date alone, or followed by a title: "2019-10-29_first-entry".
    if (stem.size() == length || stem[length] == '_' || stem[length] == ' ' ||
        stem[length] == '-' || stem[length] == '.') {
      return FromIso(iso);
    }
  }
  // jrnl's folder journal: YYYY/MM/DD.txt.
  if (stem.size() == 2 && IsDigits(stem) && slash != std::string_view::npos) {
    const std::string_view folders = relative.substr(0, slash);
    const size_t month_slash = folders.rfind('/');
    const std::string_view month =
        month_slash == std::string_view::npos ? folders : folders.substr(month_slash + 1);
    if (month.size() == 2 && IsDigits(month) && month_slash != std::string_view::npos) {
      const std::string_view above = folders.substr(0, month_slash);
      const size_t year_slash = above.rfind('/');
      const std::string_view year =
          year_slash == std::string_view::npos ? above : above.substr(year_slash + 1);
      if (year.size() == 4 && IsDigits(year)) {
        return FromIso(std::string(year) + "-" + std::string(month) + "-" + std::string(stem));
      }
    }
  }
  // A month file is 7 characters before ".txt", too short for a leading date, so it reaches this
  // point.
  if (IsRedNotebookMonthName(base)) {
    return DayFileName{std::nullopt,
                       "ein Monat von RedNotebook, kein Tag (--format=rednotebook liest ihn)"};
  }
  return DayFileName{std::nullopt, "kein Datum im Namen (JJJJ-MM-TT.md oder .txt)"};
}

// Exactly "YYYY-MM.txt", 11 characters. The ".txt" must be lower case, unlike day files. Only the
// month is checked against its range.
bool IsRedNotebookMonthName(std::string_view name) {
  if (name.size() != 11 || name.substr(7) != ".txt" || name[4] != '-' ||
      !folder_import::IsDigits(name.substr(0, 4)) || !folder_import::IsDigits(name.substr(5, 2))) {
    return false;
  }
  const int month = (name[5] - '0') * 10 + (name[6] - '0');
  return month >= 1 && month <= 12;
}

// A leading UTF-8 byte order mark is dropped before anything else is read.
DayFileText ReadDayFileText(std::string_view bytes) {
  DayFileText result;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Line ends of any system: CR LF, and a lone CR of old Macs, become LF.
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      // For CR LF the CR is skipped here and the LF is copied on the next step.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      text += '\n';
      continue;
    }
    text += bytes[i];
  }
  // Front matter: a first line "---", YAML, and a line "---" or "...".
  if (text.compare(0, 4, "---\n") == 0) {
    size_t end = std::string::npos, after = 0;
    // `line <= size` also reaches a last line with no LF. The min() keeps `after` within the text
    // when the closing line ends the file. If no closing line is found, nothing is front matter.
    for (size_t line = 4; line <= text.size();) {
      size_t next = text.find('\n', line);
      if (next == std::string::npos) next = text.size();
      const std::string_view content(text.data() + line, next - line);
      if (content == "---" || content == "...") {
        end = line;
        after = std::min(next + 1, text.size());
        break;
      }
      line = next + 1;
    }
    if (end != std::string::npos) {
      // Only the lines between the opening "---" and the closing line are parsed as YAML.
      const YamlResult yaml = ParseYaml(std::string_view(text).substr(4, end - 4));
      // Only a mapping is front matter; anything else stays text.
      if (yaml.ok && (yaml.empty || yaml.root.kind == YamlNode::Kind::kMapping)) {
        std::vector<std::string> others;
        for (const auto& [key, value] : yaml.root.entries) {
          long mood = 0;
          // The key "Mood" counts in any case. A value outside -10..10, or one that is not an
          // integer, is noted and gives no mood.
          if (key.kind == YamlNode::Kind::kScalar && folder_import::Lower(key.value) == "mood") {
            if (YamlInteger(value, mood) && mood >= -10 && mood <= 10) {
              result.mood = static_cast<int>(mood);
            } else {
              result.notes.push_back("die Stimmung „" + value.value +
                                     "“ im Vorspann ist keine ganze Zahl von -10 bis 10 und "
                                     "bleibt weg");
            }
          } else {
            // A key that is not plain text is named "?" in the note.
            others.push_back(key.kind == YamlNode::Kind::kScalar ? key.value : "?");
          }
        }
        if (!others.empty()) {
          std::string list;
          for (const std::string& name : others) list += (list.empty() ? "" : ", ") + name;
          result.notes.push_back("aus dem Vorspann nicht übernommen: " + list);
        }
        // The block is removed only when it was taken as front matter; other YAML, or a "---" line
        // used as a rule, stays part of the text.
        text.erase(0, after);
      }
    }
  }
  // The blanks and empty lines at the end are no part of the day (jrnl ends
  // each file of an entry with a blank).
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
    text.pop_back();
  }
  result.text = std::move(text);
  return result;
}

namespace folder_import {

// A category of RedNotebook as lines: "Essen: Käsespätzle" for each entry,
// the name alone when it has none.
void AppendCategory(const YamlNode& name, const YamlNode& entries, std::string& lines) {
  // Each line after the first is joined with an LF. A mapping value that is plain text and not
  // null is added too: {Käsespätzle: 2} under "Essen" gives "Essen: Käsespätzle: 2". An empty
  // mapping, an empty sequence or null gives the name alone.
  auto line = [&](const std::string& text) {
    if (!lines.empty()) lines += '\n';
    lines += text;
  };
  const std::string& category = name.value;
  if (entries.kind == YamlNode::Kind::kMapping) {
    if (entries.entries.empty()) line(category);
    for (const auto& [entry, value] : entries.entries) {
      std::string text = category + ": " + entry.value;
      if (value.kind == YamlNode::Kind::kScalar && !value.IsNull()) text += ": " + value.value;
      line(text);
    }
  } else if (entries.kind == YamlNode::Kind::kSequence) {
    if (entries.items.empty()) line(category);
    for (const YamlNode& item : entries.items) line(category + ": " + item.value);
  } else if (entries.IsNull()) {
    line(category);
  } else {
    line(category + ": " + entries.value);
  }
}

}  // namespace folder_import

// Every day key and content is checked before any day is handed on. An error therefore reaches
// `take` with no day of the month. A false return with `error` empty means `take` stopped.
bool ReadRedNotebookMonth(std::string_view yaml, int year, int month,
                          const std::function<bool(SourceDay&)>& take, std::string& error) {
  const YamlResult document = ParseYaml(yaml);
  if (!document.ok) {
    error = document.error;
    return false;
  }
  if (document.empty || document.root.IsNull()) return true;  // a month without days
  if (document.root.kind != YamlNode::Kind::kMapping) {
    error = "Zeile " + std::to_string(document.root.line) +
            ": keine Zuordnung von Tagen (kein Monat von RedNotebook)";
    return false;
  }
  struct Day {
    int number;
    const YamlNode* content;
  };
  std::vector<Day> days;
  for (const auto& [key, content] : document.root.entries) {
    long number = 0;
    // The date is built from zero-padded parts: year 2024, month 3, key 5 give "2024-03-05".
    // ParseIsoDate rejects a day the month lacks, such as 31 in April.
    const std::optional<store::Date> date =
        YamlInteger(key, number) && number >= 1 && number <= 31
            ? ParseIsoDate(std::to_string(10000 + year).substr(1) + "-" +
                           std::to_string(100 + month).substr(1) + "-" +
                           std::to_string(100 + number).substr(1))
            : std::nullopt;
    if (!date) {
      error = "Zeile " + std::to_string(key.line) + ": „" + key.value +
              "“ ist kein Tag dieses Monats";
      return false;
    }
    // Keys are limited to 1..31 and no number is kept twice, so at most 31 days are compared here.
    for (const Day& seen : days) {
      if (seen.number == number) {
        error = "Zeile " + std::to_string(key.line) + ": der Tag " + key.value +
                " steht zweimal da";
        return false;
      }
    }
    // A null content is a day with nothing in it; any other value that is not a mapping stops the
    // month.
    if (!content.IsNull() && content.kind != YamlNode::Kind::kMapping) {
      error = "Zeile " + std::to_string(content.line) + ": der Tag " + key.value +
              " ist keine Zuordnung von \"text\" und Kategorien";
      return false;
    }
    days.push_back(Day{static_cast<int>(number), &content});
  }
  // The YAML order of the keys does not matter; the days go out in ascending order.
  std::sort(days.begin(), days.end(),
            [](const Day& a, const Day& b) { return a.number < b.number; });
  for (const Day& entry : days) {
    SourceDay day;
    day.date = store::Date{entry.number, month, year};
    std::string text, categories;
    for (const auto& [key, value] : entry.content->entries) {
      // The "text" key gives the text; every other key becomes a category line.
      if (key.kind == YamlNode::Kind::kScalar && key.value == "text") {
        if (value.kind != YamlNode::Kind::kScalar) {
          error = "Zeile " + std::to_string(value.line) + ": \"text\" ist kein Text";
          return false;
        }
        if (!value.IsNull()) text = value.value;
      } else {
        folder_import::AppendCategory(key, value, categories);
      }
    }
    day.text = text;
    // Categories follow the text after an empty line, or stand alone when the text is empty.
    if (!categories.empty()) day.text += (text.empty() ? "" : "\n\n") + categories;
    // The cut is counted in bytes; `longer` tells the caller that the text went on.
    if (day.text.size() > kKeptSourceText) {
      day.text.resize(kKeptSourceText);
      day.longer = true;
    }
    if (!take(day)) return false;
  }
  return true;
}

namespace folder_import {

struct FoundFile {
  std::string relative;  // below the imported folder
  store::Date date;      // the day (day files) or the month (day 1, month files)
};

// Reads at most `limit` bytes of a regular file; `longer` when it goes on.
bool ReadHead(store::FileSystem& files, const std::string& name, size_t limit, std::string& bytes,
              bool& longer, std::string& error) {
  // ScopedFile closes the handle on every return below.
  store::Result<store::FileHandle> opened = files.Open(name, store::OpenMode::kRead);
  if (!opened.ok()) {
    error = FailureText(opened.status());
    return false;
  }
  store::ScopedFile file(files, *opened);
  // A piece at a time, so that a small file costs small memory whatever
  // the limit; one byte beyond the limit tells a longer file.
  constexpr size_t kPiece = 64 * 1024;
  bytes.clear();
  for (;;) {
    const size_t at = bytes.size();
    // `at` never exceeds `limit`, so at least one byte is asked for. Example: with a 16 MiB limit,
    // a read of 16 MiB + 1 bytes is enough to show the file is longer.
    const size_t want = std::min(kPiece, limit + 1 - at);
    bytes.resize(at + want);
    store::Result<size_t> got =
        files.ReadAt(*opened, at, reinterpret_cast<uint8_t*>(bytes.data() + at), want);
    if (!got.ok()) {
      error = FailureText(got.status());
      return false;
    }
    bytes.resize(at + *got);
    // A short read is taken as the end of the file.
    if (*got < want || bytes.size() > limit) break;
  }
  longer = bytes.size() > limit;
  if (longer) bytes.resize(limit);
  return true;
}

// The folder walked once, when the source is opened: the day files (or
// month files) found and every other entry named with its reason.
class FolderSource : public ImportSource {
 public:
  // With the trailing '/', `folder_ + relative` is always a full path.
  FolderSource(store::FileSystem& files, std::string folder, bool months)
      : files_(files), folder_(std::move(folder)), months_(months) {
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  }

  bool Scan(std::string& error) {
    if (!Walk("", 0, error)) return false;
    // Sorting by day puts the files of one date next to each other, which EachDay needs. A month
    // file sorts by the first day of its month, so months go in calendar order.
    std::stable_sort(found_.begin(), found_.end(), [](const FoundFile& a, const FoundFile& b) {
      const store::DayNumber left = store::DayNumberOf(a.date), right = store::DayNumberOf(b.date);
      return left != right ? left < right : a.relative < b.relative;
    });
    return true;
  }

  bool ForEachDay(const std::function<bool(SourceDay&)>& take) override {
    // Each pass starts with no error of its own.
    error_.clear();
    return months_ ? EachMonth(take) : EachDay(take);
  }

 private:
  void LeaveOut(const std::string& relative, const std::string& reason) {
    left_out_.push_back(folder_ + relative + ": nicht importiert: " + reason);
  }

  // `relative_folder` is "" or ends with '/'. If a folder cannot be listed, the whole scan fails.
  // If one entry cannot be inspected, only that entry is left out.
  bool Walk(const std::string& relative_folder, int depth, std::string& error) {
    store::Result<std::vector<std::string>> names =
        files_.ListDirectory(folder_ + relative_folder);
    if (!names.ok()) {
      error = FailureText(names.status());
      return false;
    }
    for (const std::string& name : *names) {
      const std::string relative = relative_folder + name;
      // Looked at without following it: a link, a FIFO or a device is
      // never opened.
      store::Result<store::NodeInfo> node = files_.Inspect(folder_ + relative);
      if (!node.ok()) {
        LeaveOut(relative, FailureText(node.status()));
        continue;
      }
      switch (node->kind) {
        case store::NodeKind::kMissing:
          LeaveOut(relative, "beim Lesen verschwunden");
          continue;
        case store::NodeKind::kSymlink:
          LeaveOut(relative, "ein symbolischer Verweis; der Import folgt keinen Verweisen");
          continue;
        case store::NodeKind::kOther:
          LeaveOut(relative, "keine gewöhnliche Datei (ein Gerät, eine FIFO oder ein Socket)");
          continue;
        case store::NodeKind::kDirectory:
          // Hidden folders are skipped before the depth check. In the month form no subfolder is
          // searched at all. The imported folder itself has depth 0.
          if (name.front() == '.') {
            LeaveOut(relative + "/", "ein verborgener Ordner, nicht durchsucht");
          } else if (months_) {
            LeaveOut(relative + "/", "ein Ordner; RedNotebook hält seine Monate im Ordner selbst");
          } else if (depth >= kMaxFolderDepth) {
            LeaveOut(relative + "/", "zu tief verschachtelt, nicht durchsucht");
          } else if (!Walk(relative + "/", depth + 1, error)) {
            return false;
          }
          continue;
        case store::NodeKind::kFile:
          break;
      }
      // This runs only for regular files, as every other kind has already continued.
      if (name.front() == '.') {
        LeaveOut(relative, "eine verborgene Datei");
        continue;
      }
      if (months_) {
        if (!IsRedNotebookMonthName(name)) {
          LeaveOut(relative, "kein Monat von RedNotebook (JJJJ-MM.txt)");
          continue;
        }
        // stoi cannot fail here because IsRedNotebookMonthName has checked the digits; the month
        // is kept as its day 1.
        const int year = std::stoi(name.substr(0, 4)), month = std::stoi(name.substr(5, 2));
        found_.push_back(FoundFile{relative, store::Date{1, month, year}});
        continue;
      }
      // The whole relative path goes in, so the jrnl layout can be read from its folders.
      const DayFileName day = ClassifyDayFileName(relative);
      if (!day.date) {
        LeaveOut(relative, day.reason);
        continue;
      }
      found_.push_back(FoundFile{relative, *day.date});
    }
    return true;
  }

  bool EachDay(const std::function<bool(SourceDay&)>& take) {
    for (size_t first = 0; first < found_.size();) {
      size_t end = first;
      while (end < found_.size() && found_[end].date == found_[first].date) ++end;
      SourceDay day;
      day.date = found_[first].date;
      std::optional<int> mood;
      std::string mood_from;
      for (size_t i = first; i < end; ++i) {
        const std::string& relative = found_[i].relative;
        std::string bytes;
        bool longer = false;
        if (!ReadHead(files_, folder_ + relative, kKeptSourceText, bytes, longer, error_)) {
          return false;
        }
        DayFileText file = ReadDayFileText(bytes);
        day.longer = day.longer || longer;
        for (const std::string& note : file.notes) Note(relative, note);
        if (file.mood) {
          // The first file in path order that has a mood sets it. A later file with the same mood
          // is silent; one with a different mood is noted and dropped.
          if (!mood) {
            mood = file.mood;
            mood_from = relative;
          } else if (*mood != *file.mood) {
            Note(relative, "die Stimmung " + std::to_string(*file.mood) +
                               " bleibt weg: der Tag hat schon " + std::to_string(*mood) +
                               " aus " + mood_from);
          }
        }
        // The empty line that joins two files counts toward the limit. Even an empty file after
        // the first adds one.
        std::string part = (i > first ? "\n\n" : "") + file.text;
        if (day.text.size() + part.size() > kKeptSourceText) {
          // The sum only exceeds the limit while day.text is below it, so this size stays valid.
          // Example: with 3 bytes left, the part keeps 3 and `longer` is set.
          part.resize(kKeptSourceText - day.text.size());
          day.longer = true;
        }
        day.text += part;
      }
      if (mood) {
        day.mood = *mood;
        day.mood_given = true;
      }
      if (!take(day)) return false;
      first = end;
    }
    // This is set only when a pass runs to its end. After a pass that stopped early, the notes are
    // given again.
    pass_done_ = true;
    return true;
  }

  bool EachMonth(const std::function<bool(SourceDay&)>& take) {
    for (const FoundFile& month : found_) {
      const std::string name = folder_ + month.relative;
      std::string bytes;
      bool longer = false;
      if (!ReadHead(files_, name, kMaxMonthFileBytes, bytes, longer, error_)) return false;
      // A month file over 16 MiB stops the pass with an error instead of being cut.
      if (longer) {
        error_ = name + ": größer als " + std::to_string(kMaxMonthFileBytes / (1024 * 1024)) +
                 " MB, kein Monat von RedNotebook";
        return false;
      }
      std::string error;
      if (!ReadRedNotebookMonth(bytes, month.date.year, month.date.month, take, error)) {
        // An empty error means `take` stopped the pass, so error_ is left as it is.
        if (!error.empty()) error_ = name + ": " + error;
        return false;
      }
    }
    return true;
  }

  // What of a file that is read stays out (its front matter); said once,
  // in the first pass.
  void Note(const std::string& relative, const std::string& note) {
    // Later passes read the same files, so the notes would otherwise repeat.
    if (!pass_done_) left_out_.push_back(folder_ + relative + ": " + note);
  }

  store::FileSystem& files_;
  std::string folder_;
  bool months_;
  std::vector<FoundFile> found_;
  bool pass_done_ = false;
};

// Whether the folder itself (not below it) holds a month file of
// RedNotebook and no day file.
bool LooksLikeRedNotebook(store::FileSystem& files, const std::string& folder) {
  // Only the names at the top are looked at. A folder that cannot be listed counts as no
  // RedNotebook, and the scan then reports the failure.
  store::Result<std::vector<std::string>> names = files.ListDirectory(folder);
  if (!names.ok()) return false;
  bool months = false;
  for (const std::string& name : *names) {
    if (IsRedNotebookMonthName(name)) {
      months = true;
    } else if (ClassifyDayFileName(name).date) {
      return false;
    }
  }
  return months;
}

}  // namespace folder_import

std::unique_ptr<ImportSource> OpenFolderSource(store::FileSystem& files, const std::string& folder,
                                               ImportFormat format, std::string& error) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  // Only kDetect is settled here. kRedNotebook gives the month form and every other format gives
  // day files.
  if (format == ImportFormat::kDetect) {
    format = folder_import::LooksLikeRedNotebook(files, path) ? ImportFormat::kRedNotebook
                                                              : ImportFormat::kFiles;
  }
  auto source = std::make_unique<folder_import::FolderSource>(
      files, path, format == ImportFormat::kRedNotebook);
  // If the scan fails, no source is returned and `error` holds the reason.
  if (!source->Scan(error)) return nullptr;
  return source;
}

}  // namespace velmo::cli
