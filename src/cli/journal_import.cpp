#include "cli/journal_import.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <queue>

#include "cli/command_prologue.h"
#include "cli/import_folder.h"
#include "cli/json_reader.h"
#include "cli/output_file.h"
#include "store/save_days.h"
#include "store/store_format.h"
#include "codepage/codepage.h"

namespace velmo::cli {
namespace {

std::string CodePointText(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  std::string shown;
  if (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) {
    tk::AppendUtf8(shown, code);
    return "„" + shown + "“ (" + text + ")";
  }
  return text;
}

// An open file that closes itself.
struct OpenSource {
  store::FileSystem* files = nullptr;
  store::FileHandle handle;
  ~OpenSource() {
    if (handle.valid()) (void)files->Close(handle);
  }
};

// The order of dates, for any date of the calendar (the journal's day
// numbers cover only the days it can hold).
int64_t DateOrder(const store::Date& date) {
  return (static_cast<int64_t>(date.year) * 16 + date.month) * 32 + date.day;
}
store::Date DateOfOrder(int64_t order) {
  return store::Date{static_cast<int>(order % 32), static_cast<int>(order / 32 % 16),
                     static_cast<int>(order / 512)};
}

// The JSON sources read one file (or a copy of standard input or a pipe).
class JsonSource : public ImportSource {
 public:
  void Use(store::FileSystem& files, std::shared_ptr<OpenSource> file, const std::string& name) {
    file_ = std::move(file);
    reader_.emplace(files, file_->handle, name);
  }
  // Starts again at the file's beginning.
  JsonReader& Restart() {
    JsonReader& json = *reader_;
    json.Reset();
    return json;
  }

 protected:
  bool Fault(const std::string& what) {
    reader_->Fail(what);
    error_ = reader_->error();
    return false;
  }
  bool Stop() {
    if (reader_->failed()) error_ = reader_->error();
    return false;
  }
  // A key of an object may stand once: with two, which one counts is unknown.
  bool Once(unsigned& seen, unsigned bit, const std::string& key) {
    if (seen & bit) return Fault("\"" + key + "\" steht zweimal im selben Objekt");
    seen |= bit;
    return true;
  }
  bool ReadDate(store::Date& date) {
    std::string text;
    if (reader_->Next() != JsonReader::Kind::kString) return Fault("ein Datum erwartet");
    if (!reader_->ReadString(text, 32)) return Stop();
    std::optional<store::Date> parsed = ParseIsoDate(text);
    if (!parsed) return Fault("das Datum " + text + " ist ungültig (JJJJ-MM-TT)");
    date = *parsed;
    return true;
  }

  std::shared_ptr<OpenSource> file_;
  std::optional<JsonReader> reader_;
};

// Our own export: {"format": "velmo", "version": 1, "range", "entries": [...]},
// its keys in any order.
class VelmoSource : public JsonSource {
 public:
  bool ForEachDay(const std::function<bool(SourceDay&)>& take) override {
    error_.clear();
    JsonReader& json = Restart();
    if (json.Next() != JsonReader::Kind::kObject) return Fault("das ist kein Export von VELMO");
    if (!json.BeginObject()) return Stop();
    std::string key;
    unsigned seen = 0;
    // Where "entries" stands when it comes before "format" and "version"
    // (keys sorted by name): read after the whole object was checked.
    std::optional<std::pair<uint64_t, uint64_t>> entries_at;
    while (json.NextKey(key)) {
      if (key == "format") {
        if (!Once(seen, 1, key)) return false;
        std::string format;
        if (json.Next() != JsonReader::Kind::kString || !json.ReadString(format, 64) ||
            format != "velmo") {
          return Fault("das ist kein Export von VELMO (\"format\")");
        }
      } else if (key == "version") {
        if (!Once(seen, 2, key)) return false;
        long version = 0;
        if (json.Next() != JsonReader::Kind::kNumber || !json.ReadInteger(version)) {
          return json.failed() ? Stop() : Fault("\"version\" ist keine Zahl");
        }
        if (version != 1) return Fault("Version " + std::to_string(version) + " ist unbekannt");
      } else if (key == "entries") {
        if (!Once(seen, 4, key)) return false;
        if ((seen & 3) == 3) {
          if (!ReadEntries(take)) return false;
        } else {
          json.Next();
          entries_at.emplace(json.offset(), json.line());
          if (!json.SkipValue()) return Stop();
        }
      } else {
        if (key == "range" && !Once(seen, 8, key)) return false;
        if (!json.SkipValue()) return Stop();
      }
    }
    if (json.failed()) return Stop();
    if (!(seen & 1)) return Fault("das ist kein Export von VELMO (\"format\" fehlt)");
    if (!(seen & 2)) return Fault("\"version\" fehlt");
    if (!(seen & 4)) return Fault("\"entries\" fehlt");
    if (!json.AtEnd()) return Stop();
    if (entries_at) {
      json.Seek(entries_at->first, entries_at->second);
      if (!ReadEntries(take)) return false;
    }
    return true;
  }

 private:
  bool ReadEntries(const std::function<bool(SourceDay&)>& take) {
    JsonReader& json = *reader_;
    if (json.Next() != JsonReader::Kind::kArray) return Fault("\"entries\" ist keine Liste");
    if (!json.BeginArray()) return Stop();
    int64_t previous = INT64_MIN;
    while (json.NextElement()) {
      SourceDay day;
      if (!ReadEntry(day)) return false;
      const int64_t order = DateOrder(day.date);
      if (order <= previous) {
        return Fault("der " + DayText(day.date) + " steht nicht nach dem Tag davor");
      }
      previous = order;
      if (!take(day)) return false;
    }
    if (json.failed()) return Stop();
    return true;
  }

  bool ReadEntry(SourceDay& day) {
    JsonReader& json = *reader_;
    if (json.Next() != JsonReader::Kind::kObject) return Fault("ein Eintrag ist kein Objekt");
    if (!json.BeginObject()) return Stop();
    std::string key, word;
    unsigned seen = 0;
    while (json.NextKey(key)) {
      if (key == "date") {
        if (!Once(seen, 1, key) || !ReadDate(day.date)) return false;
      } else if (key == "mood") {
        if (!Once(seen, 2, key)) return false;
        long mood = 0;
        if (json.Next() != JsonReader::Kind::kNumber || !json.ReadInteger(mood)) {
          return json.failed() ? Stop() : Fault("\"mood\" ist keine ganze Zahl");
        }
        if (mood < store::kMinMood || mood > store::kMaxMood) {
          return Fault("die Stimmung " + std::to_string(mood) + " liegt nicht in -10..10");
        }
        day.mood = static_cast<int>(mood);
        day.mood_given = true;
      } else if (key == "last_edit") {
        if (!Once(seen, 4, key)) return false;
        if (json.Next() == JsonReader::Kind::kLiteral) {
          if (!json.ReadLiteral(word)) return Stop();
          if (word != "null") return Fault("\"last_edit\" ist kein Datum");
          day.last_edit = {};
        } else if (!ReadDate(day.last_edit)) {
          return false;
        }
      } else if (key == "text") {
        if (!Once(seen, 8, key)) return false;
        if (json.Next() != JsonReader::Kind::kString) return Fault("\"text\" ist kein Text");
        if (!json.ReadString(day.text, kKeptSourceText, &day.longer)) return Stop();
      } else if (!json.SkipValue()) {
        return Stop();
      }
    }
    if (json.failed()) return Stop();
    if (!(seen & 1)) return Fault("einem Eintrag fehlt \"date\"");
    return true;
  }
};

// The JSON export of jrnl: {"tags": {...}, "entries": [{"title", "body",
// "date", "time", "tags", "starred"}, ...]}. The entries of one day become
// one text in the order of their times: each its line "08:00 Titel"
// ("08:00 * Titel" when starred), its body, and the tags the entry lists
// that its text does not hold on a line of their own, with an empty line
// between two entries.
//
// Only where each entry of the day being read stands is kept, never the
// file: jrnl writes its entries in date order, and a file in date order is
// read in one pass. One in any other order is read in passes, each taking
// the next days whose entries fit a bounded batch.
class JrnlSource : public JsonSource {
 public:
  bool ForEachDay(const std::function<bool(SourceDay&)>& take) override {
    error_.clear();
    if (!scanned_) {
      int64_t previous = INT64_MIN;
      sorted_ = true;
      if (!Walk([&](const Mark& mark) {
            sorted_ = sorted_ && mark.day >= previous;
            previous = mark.day;
            return true;
          })) {
        return false;
      }
      scanned_ = true;
    }
    if (sorted_) {
      std::vector<Mark> day;
      bool good = Walk([&](const Mark& mark) {
        if (!day.empty() && day.back().day != mark.day) {
          if (!HandOut(day, take)) return false;
          day.clear();
        }
        day.push_back(mark);
        return true;
      });
      return good && (day.empty() || HandOut(day, take));
    }
    // Each pass takes the days after those handed out, as many as fit the
    // batch, the later ones let go again when it overflows.
    int64_t done = INT64_MIN;
    for (;;) {
      auto later = [](const Mark& a, const Mark& b) { return a.day < b.day; };
      std::priority_queue<Mark, std::vector<Mark>, decltype(later)> batch(later);
      int64_t limit = INT64_MAX, lowest = INT64_MAX;
      if (!Walk([&](const Mark& mark) {
            if (mark.day <= done || mark.day >= limit) return true;
            batch.push(mark);
            lowest = std::min(lowest, mark.day);
            // Too many: the latest day goes, unless it is the only one.
            if (batch.size() > jrnl_pass_entries && batch.top().day != lowest) {
              limit = batch.top().day;
              while (batch.top().day == limit) batch.pop();
            }
            return true;
          })) {
        return false;
      }
      if (batch.empty()) return true;
      std::vector<Mark> marks;
      marks.reserve(batch.size());
      while (!batch.empty()) {
        marks.push_back(batch.top());
        batch.pop();
      }
      std::sort(marks.begin(), marks.end(),
                [](const Mark& a, const Mark& b) { return a.day < b.day || (a.day == b.day && a.seq < b.seq); });
      for (size_t first = 0; first < marks.size();) {
        size_t end = first;
        while (end < marks.size() && marks[end].day == marks[first].day) ++end;
        std::vector<Mark> day(marks.begin() + static_cast<ptrdiff_t>(first),
                              marks.begin() + static_cast<ptrdiff_t>(end));
        if (!HandOut(day, take)) return false;
        first = end;
      }
      done = marks.back().day;
      if (limit == INT64_MAX) return true;
    }
  }

 private:
  // Where an entry stands, and what orders it.
  struct Mark {
    int64_t day = 0;
    int minutes = -1;  // none
    uint64_t seq = 0;  // its place in the file
    uint64_t offset = 0;
    uint64_t line = 1;
  };
  struct Entry {
    store::Date date;
    int minutes = -1;
    bool starred = false;
    bool has_text = false;  // a title or a body
    std::string title, body;
    bool longer = false;
    std::vector<std::string> tags;
  };
  static constexpr size_t kKeptTags = 64;

  // Goes through the entries in the file's order; `visit` sees each one's
  // mark and may read elsewhere in the file meanwhile.
  bool Walk(const std::function<bool(const Mark&)>& visit) {
    JsonReader& json = Restart();
    if (json.Next() != JsonReader::Kind::kObject) return Fault("\"entries\" fehlt");
    if (!json.BeginObject()) return Stop();
    std::string key;
    unsigned seen = 0;
    uint64_t seq = 0;
    while (json.NextKey(key)) {
      if (key != "entries") {
        if (!json.SkipValue()) return Stop();
        continue;
      }
      if (!Once(seen, 1, key)) return false;
      if (json.Next() != JsonReader::Kind::kArray) return Fault("\"entries\" ist keine Liste");
      if (!json.BeginArray()) return Stop();
      while (json.NextElement()) {
        Mark mark;
        json.Next();
        mark.offset = json.offset();
        mark.line = json.line();
        mark.seq = seq++;
        Entry entry;
        if (!ReadEntry(entry, /*with_text=*/false)) return false;
        mark.day = DateOrder(entry.date);
        mark.minutes = entry.minutes;
        const uint64_t after = json.offset(), after_line = json.line();
        if (!visit(mark)) return false;
        if (json.offset() != after) json.Seek(after, after_line);
      }
      if (json.failed()) return Stop();
    }
    if (json.failed()) return Stop();
    if (!seen) return Fault("\"entries\" fehlt");
    return json.AtEnd() || Stop();
  }

  bool ReadText(std::string& out, bool with_text, Entry& entry) {
    JsonReader& json = *reader_;
    std::string word;
    if (json.Next() == JsonReader::Kind::kLiteral) {
      if (!json.ReadLiteral(word)) return Stop();
      return word == "null" || Fault("\"title\" und \"body\" sind Texte");
    }
    if (json.Next() != JsonReader::Kind::kString) return Fault("\"title\" und \"body\" sind Texte");
    bool cut = false;
    if (!json.ReadString(out, with_text ? kKeptSourceText : 0, &cut)) return Stop();
    entry.has_text = true;
    entry.longer = entry.longer || (with_text && cut);
    return true;
  }

  bool ReadEntry(Entry& entry, bool with_text) {
    JsonReader& json = *reader_;
    if (json.Next() != JsonReader::Kind::kObject) return Fault("ein Eintrag ist kein Objekt");
    const uint64_t line = json.line();
    if (!json.BeginObject()) return Stop();
    std::string key, word;
    unsigned seen = 0;
    while (json.NextKey(key)) {
      if (key == "date") {
        if (!Once(seen, 1, key) || !ReadDate(entry.date)) return false;
      } else if (key == "time") {
        if (!Once(seen, 2, key)) return false;
        std::string time;
        if (json.Next() != JsonReader::Kind::kString) return Fault("\"time\" ist kein Text");
        if (!json.ReadString(time, 16)) return Stop();
        entry.minutes = ParseTime(time);
        if (entry.minutes < 0) return Fault("die Uhrzeit " + time + " ist ungültig (HH:MM)");
      } else if (key == "title" || key == "body") {
        if (!Once(seen, key == "title" ? 4 : 8, key)) return false;
        std::string& text = key == "title" ? entry.title : entry.body;
        if (!ReadText(text, with_text, entry)) return false;
      } else if (key == "starred") {
        if (!Once(seen, 16, key)) return false;
        if (json.Next() != JsonReader::Kind::kLiteral || !json.ReadLiteral(word)) {
          return json.failed() ? Stop() : Fault("\"starred\" ist weder true noch false");
        }
        entry.starred = word == "true";
      } else if (key == "tags") {
        if (!Once(seen, 32, key)) return false;
        if (json.Next() != JsonReader::Kind::kArray) return Fault("\"tags\" ist keine Liste");
        if (!json.BeginArray()) return Stop();
        while (json.NextElement()) {
          std::string tag;
          if (json.Next() != JsonReader::Kind::kString) return Fault("ein Tag ist kein Text");
          if (!json.ReadString(tag, with_text ? 256 : 0)) return Stop();
          if (with_text && entry.tags.size() < kKeptTags) entry.tags.push_back(std::move(tag));
        }
        if (json.failed()) return Stop();
      } else if (!json.SkipValue()) {
        return Stop();
      }
    }
    if (json.failed()) return Stop();
    if (!(seen & 1)) return Fault("einem Eintrag fehlt \"date\"");
    if (!entry.has_text) {
      // Not an entry of jrnl (our own export read as one would lose every text).
      json.Seek(json.offset(), line);
      return Fault("ein Eintrag hat weder \"title\" noch \"body\"");
    }
    return true;
  }

  // "08:15" as minutes of the day; -1 for anything else.
  static int ParseTime(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return -1;
    for (int i : {0, 1, 3, 4}) {
      if (text[static_cast<size_t>(i)] < '0' || text[static_cast<size_t>(i)] > '9') return -1;
    }
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    if (hours > 23 || minutes > 59) return -1;
    return hours * 60 + minutes;
  }

  static bool HoldsTag(const std::string& text, const std::string& tag) {
    auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    return std::search(text.begin(), text.end(), tag.begin(), tag.end(), [&](char a, char b) {
             return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b));
           }) != text.end();
  }

  // The name of an entry in messages: its heading line, shortened.
  static std::string Label(const std::string& heading) {
    constexpr size_t kShown = 40;
    if (heading.size() <= kShown) return heading;
    size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(heading[end]) & 0xC0) == 0x80) --end;
    return heading.substr(0, end) + "…";
  }

  // The entries of one day, in the file's order, as one text.
  bool HandOut(std::vector<Mark>& marks, const std::function<bool(SourceDay&)>& take) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.minutes < b.minutes; });
    JsonReader& json = *reader_;
    SourceDay day;
    day.date = DateOfOrder(marks.front().day);
    for (size_t i = 0; i < marks.size(); ++i) {
      json.Seek(marks[i].offset, marks[i].line);
      Entry entry;
      if (!ReadEntry(entry, /*with_text=*/true)) return false;
      std::string heading;
      if (entry.minutes >= 0) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", entry.minutes / 60, entry.minutes % 60);
        heading = time;
      }
      if (entry.starred) heading += heading.empty() ? "*" : " *";
      if (!entry.title.empty()) heading += (heading.empty() ? "" : " ") + entry.title;
      while (!entry.body.empty() && entry.body.back() == '\n') entry.body.pop_back();
      std::string part = heading;
      if (!entry.body.empty()) part += (part.empty() ? "" : "\n") + entry.body;
      std::string missing;
      for (const std::string& tag : entry.tags) {
        if (!tag.empty() && !HoldsTag(entry.title, tag) && !HoldsTag(entry.body, tag)) {
          missing += (missing.empty() ? "" : " ") + tag;
        }
      }
      if (!missing.empty()) part += (part.empty() ? "" : "\n") + missing;
      if (i > 0) part.insert(0, "\n\n");
      day.parts.push_back(SourcePart{
          day.text.size() + (i > 0 ? 2 : 0),
          heading.empty() ? "„" + Label(entry.body.substr(0, entry.body.find('\n'))) + "“"
                          : Label(heading)});
      if (day.text.size() + part.size() > kKeptSourceText) {
        day.text.append(part, 0, kKeptSourceText - day.text.size());
        day.longer = true;
      } else {
        day.text += part;
      }
      day.longer = day.longer || entry.longer;
    }
    return take(day);
  }

  bool scanned_ = false;
  bool sorted_ = true;
};

std::string ByteText(unsigned char byte) {
  char text[16];
  std::snprintf(text, sizeof text, "das Byte 0x%02X", byte);
  return text;
}

// The entries of another journal a cut shortened or left out, named.
std::string CutEntries(const SourceDay& day, size_t kept) {
  std::string shortened, left_out;
  for (size_t i = 0; i < day.parts.size(); ++i) {
    // An entry ends before the empty line of the next one.
    const size_t end = i + 1 < day.parts.size() ? day.parts[i + 1].start - 2
                       : day.longer             ? SIZE_MAX
                                                : day.text.size();
    std::string& list = day.parts[i].start >= kept ? left_out : shortened;
    if (day.parts[i].start >= kept || end > kept) {
      list += (list.empty() ? "" : ", ") + day.parts[i].label;
    }
  }
  std::string text;
  if (!shortened.empty()) text += "; gekürzt: " + shortened;
  if (!left_out.empty()) text += "; weggelassen: " + left_out;
  return text;
}

std::string Days(int count) { return std::to_string(count) + (count == 1 ? " Tag" : " Tage"); }

}  // namespace

std::optional<store::Date> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int part = 0; part < 3; ++part) {
    for (size_t i = 0; i < lengths[part]; ++i) {
      const char ch = text[starts[part] + i];
      if (ch < '0' || ch > '9') return std::nullopt;
      parts[part] = parts[part] * 10 + (ch - '0');
    }
  }
  // A day of the calendar, whether or not the journal can hold it: that
  // is for the import to say.
  const int year = parts[0], month = parts[1], day = parts[2];
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > kDays[month] + (month == 2 && leap ? 1 : 0)) {
    return std::nullopt;
  }
  return store::Date{day, month, year};
}

namespace {

// A source that cannot be read twice (standard input, a pipe) copied into a
// file of its own in the folder for temporary files: mode 0600, its name
// removed at once, so that it goes with the import however it ends.
std::shared_ptr<OpenSource> CopyToTemporary(store::FileSystem& files, std::istream& in,
                                            const std::string& folder, const std::string& name,
                                            std::string& error) {
  std::string temporary;
  store::Result<store::FileHandle> created =
      files.CreateTemporary(folder, "velmo-import-", &temporary);
  if (!created.ok()) {
    error = FailureText(created.status());
    return nullptr;
  }
  auto file = std::make_shared<OpenSource>();
  file->files = &files;
  file->handle = *created;
  if (store::Status removed = files.Remove(temporary); !removed.ok()) {
    error = FailureText(removed);
    return nullptr;
  }
  std::vector<char> buffer(64 * 1024);
  uint64_t size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    store::Status written =
        files.WriteAt(file->handle, size, reinterpret_cast<const uint8_t*>(buffer.data()), got);
    if (!written.ok()) {
      error = FailureText(written);
      return nullptr;
    }
    size += got;
  }
  if (in.bad()) {
    error = name + ": " + ErrorReason(EIO);
    return nullptr;
  }
  return file;
}

}  // namespace

std::unique_ptr<ImportSource> OpenImportSource(store::FileSystem& files, const std::string& path,
                                               ImportFormat format, std::string& error,
                                               const SourceStreams& streams) {
  std::shared_ptr<OpenSource> file;
  std::string name = path;
  if (path == "-") {
    name = "Standardeingabe";
    if (format == ImportFormat::kFiles || format == ImportFormat::kRedNotebook) {
      error = name + ": " + ErrorReason(ENOTDIR);
      return nullptr;
    }
    if (!streams.standard_input) {
      error = name + ": " + ErrorReason(EBADF);
      return nullptr;
    }
    file = CopyToTemporary(files, *streams.standard_input, streams.temporary_folder, name, error);
    if (!file) return nullptr;
  } else {
    store::Result<store::NodeInfo> node = files.Inspect(path);
    if (!node.ok()) {
      error = FailureText(node.status());
      return nullptr;
    }
    store::Result<store::EntryKind> kind = files.Stat(path);  // a link followed
    if (!kind.ok()) {
      error = FailureText(kind.status());
      return nullptr;
    }
    if (*kind == store::EntryKind::kMissing) {
      error = path + ": " + ErrorReason(ENOENT);
      return nullptr;
    }
    const bool folder = *kind == store::EntryKind::kDirectory;
    if ((format == ImportFormat::kDetect && folder) || format == ImportFormat::kFiles ||
        format == ImportFormat::kRedNotebook) {
      if (!folder) {
        error = path + ": " + ErrorReason(ENOTDIR);
        return nullptr;
      }
      return OpenFolderSource(files, path, format, error);
    }
    if (folder) {
      error = path + ": " + ErrorReason(EISDIR);
      return nullptr;
    }
    file = std::make_shared<OpenSource>();
    file->files = &files;
    store::Result<store::FileHandle> opened = files.Open(path, store::OpenMode::kRead);
    if (!opened.ok()) {
      error = FailureText(opened.status());
      return nullptr;
    }
    file->handle = *opened;
    // A pipe (`<(jrnl --export json)`) or a device reads only once: copied.
    uint8_t first = 0;
    store::Result<size_t> probe = files.ReadAt(file->handle, 0, &first, 1);
    if (!probe.ok() && probe.status().error() == ESPIPE) {
      std::unique_ptr<std::istream> in = streams.open_stream ? streams.open_stream(path) : nullptr;
      if (!in || !*in) {
        error = path + ": " + ErrorReason(ESPIPE);
        return nullptr;
      }
      file = CopyToTemporary(files, *in, streams.temporary_folder, path, error);
      if (!file) return nullptr;
    } else if (!probe.ok()) {
      error = FailureText(probe.status());
      return nullptr;
    }
  }
  if (format == ImportFormat::kDetect) {
    // Ours names itself with "format"; jrnl's has "entries" and no "format".
    // Keys stand in any order.
    JsonReader json(files, file->handle, name);
    std::string key;
    bool has_format = false, has_entries = false;
    if (json.Next() == JsonReader::Kind::kObject && json.BeginObject()) {
      while (!has_format && json.NextKey(key)) {
        has_format = key == "format";
        has_entries = has_entries || key == "entries";
        if (!has_format && !json.SkipValue()) break;
      }
    }
    if (json.failed()) {
      error = json.error();
      return nullptr;
    }
    if (has_format) {
      format = ImportFormat::kVelmo;
    } else if (has_entries) {
      format = ImportFormat::kJrnl;
    } else {
      error = name + ": weder ein Export von VELMO noch eine JSON-Datei mit \"entries\"";
      return nullptr;
    }
  }
  std::unique_ptr<JsonSource> source;
  if (format == ImportFormat::kVelmo) {
    source = std::make_unique<VelmoSource>();
  } else {
    source = std::make_unique<JrnlSource>();
  }
  source->Use(files, std::move(file), name);
  return source;
}

FittedText FitText(std::string_view utf8, bool longer, bool lossy) {
  FittedText fitted;
  std::string& out = fitted.text;
  out.reserve(std::min(utf8.size() + utf8.size() / 8, size_t{kKeptSourceText * 2}));
  // For a cut: the last line break that leaves the text before it in the
  // room, and where the character at the room's end comes from.
  size_t break_out = std::string::npos, break_source = 0;
  size_t room_source = utf8.size();
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t from = at;
    // A plain form may add several bytes at once ("..."), so the room's
    // end is the first character that starts at or past it.
    if (room_source == utf8.size() && out.size() >= store::kMaxEntryText) room_source = from;
    const char32_t code = tk::DecodeUtf8(utf8, at);
    if (code == '\n') {
      if (out.size() <= store::kMaxEntryText) {
        break_out = out.size();
        break_source = from;
      }
      out += "\r\n";
      continue;
    }
    if (code == 0xFFFD && utf8.compare(from, at - from, "\xEF\xBF\xBD") != 0) {
      // A byte that is no UTF-8.
      if (fitted.bad_at == SIZE_MAX) fitted.bad_at = from;
      out += '?';
      ++fitted.replaced;
      continue;
    }
    if (code != 0xFFFD && tk::AppendCp850Form(code, out)) continue;
    if (std::find(fitted.missing.begin(), fitted.missing.end(), code) == fitted.missing.end()) {
      fitted.missing.push_back(code);
    }
    out += '?';
    ++fitted.replaced;
  }
  fitted.needed = out.size();
  const bool too_long = longer || out.size() > store::kMaxEntryText;
  fitted.fits = fitted.missing.empty() && fitted.bad_at == SIZE_MAX && !too_long;
  if (!lossy) fitted.replaced = 0;
  if (lossy && too_long) {
    // Up to the end of the last whole line that fits; a first line longer
    // than that is cut where the room ends.
    size_t keep = std::min(out.size(), store::kMaxEntryText);
    fitted.kept_source = room_source;
    if (break_out != std::string::npos) {
      keep = break_out;
      fitted.kept_source = break_source;
    }
    out.resize(keep);
    fitted.cut = true;
  }
  return fitted;
}

std::string ImportSummary(const ImportCounts& counts, bool dry_run) {
  if (dry_run) {
    return "Probelauf: " + Days(counts.imported) +
           (counts.imported == 1 ? " würde importiert, " : " würden importiert, ") +
           std::to_string(counts.replaced) + " ersetzt, " + std::to_string(counts.skipped) +
           " übersprungen, " + std::to_string(counts.refused) +
           " abgelehnt; nichts wurde geschrieben.";
  }
  return Days(counts.imported) + " importiert, " + std::to_string(counts.replaced) +
         " ersetzt, " + std::to_string(counts.skipped) + " übersprungen, " +
         std::to_string(counts.refused) + " abgelehnt.";
}

ImportCheck CheckImport(ImportSource& source, const ImportOptions& options, std::ostream& err) {
  ImportCheck check;
  // First every day is looked at: a day that does not fit stops the import
  // before anything is written, unless the lossy fit is allowed.
  int& total = check.total;
  int unfit = 0;
  bool read = source.ForEachDay([&](SourceDay& day) {
    ++total;
    if (!store::IsStorableDate(day.date)) {
      err << "velmo: " << DayText(day.date)
          << ": diesen Tag kann das Tagebuch nicht halten (1.1.1978 bis 4.6.2157)\n";
      ++unfit;
      return true;
    }
    const FittedText fitted = FitText(day.text, day.longer, options.lossy);
    if (fitted.fits) return true;
    ++unfit;
    if (options.lossy) {
      err << "velmo: " << DayText(day.date) << " geändert:";
      if (fitted.replaced > 0) {
        err << " " << fitted.replaced <<  " Zeichen"
            << " durch ? ersetzt";
      }
      if (fitted.cut) {
        err << (fitted.replaced > 0 ? "," : "") << " nach der letzten ganzen Zeile gekürzt, die "
            << "in 8191 Bytes passt" << CutEntries(day, fitted.kept_source);
      }
      err << "\n";
      return true;
    }
    if (fitted.bad_at != SIZE_MAX) {
      err << "velmo: " << DayText(day.date) << ", Zeile "
          << 1 + std::count(day.text.begin(),
                            day.text.begin() + static_cast<ptrdiff_t>(fitted.bad_at), '\n')
          << ": " << ByteText(static_cast<unsigned char>(day.text[fitted.bad_at]))
          << " ist kein gültiges UTF-8\n";
    }
    for (char32_t code : fitted.missing) {
      err << "velmo: " << DayText(day.date) << ": das Zeichen " << CodePointText(code)
          << " gibt es in Codepage 850 nicht\n";
    }
    if (day.longer || fitted.needed > store::kMaxEntryText) {
      err << "velmo: " << DayText(day.date) << ": der Text ist "
          << (day.longer ? "weit " : "") << "länger als 8191 Bytes";
      if (!day.longer) err << " (" << fitted.needed << " Bytes in Codepage 850)";
      err << "\n";
    }
    return true;
  });
  if (!read) {
    err << "velmo: " << source.error() << "\n" << std::flush;
    check.end = ImportEnd::kSourceFault;
  } else if (unfit > 0 && !options.lossy) {
    err << "velmo: Nichts importiert: " << Days(unfit)
        << (unfit == 1 ? " passt nicht ins Tagebuch (--lossy passt ihn an).\n"
                       : " passen nicht ins Tagebuch (--lossy passt sie an).\n")
        << std::flush;
    check.end = ImportEnd::kNothingFits;
  }
  return check;
}

ImportResult ImportDays(ImportSource& source, const ImportRun& run) {
  const ImportCheck check = CheckImport(source, run.options, *run.err);
  if (check.end != ImportEnd::kDone) return ImportResult{check.end, {}};
  return SaveImport(source, run, check.total);
}

ImportResult SaveImport(ImportSource& source, const ImportRun& run, int total) {
  std::ostream& err = *run.err;
  const ImportOptions& options = run.options;
  ImportResult result;
  // Each day is compared with the journal; those to save are saved a year
  // at a time (the source comes in date order), as one change of the store
  // that leaves the year as before or whole (store/save_days.h).
  const store::StoreContext& context = run.context;
  const store::DayNumber today = run.context.today;
  store::Status failure;
  std::vector<store::DayToSave> batch;
  // A year's days are counted once the year is saved: a failed save leaves
  // the year as before.
  int pending_imported = 0, pending_replaced = 0;
  auto save_batch = [&] {
    if (batch.empty()) return true;
    failure = store::SaveDays(context, batch);
    batch.clear();
    if (failure.ok()) {
      result.counts.imported += pending_imported;
      result.counts.replaced += pending_replaced;
    }
    pending_imported = pending_replaced = 0;
    return failure.ok();
  };
  int done = 0;
  const bool read = source.ForEachDay([&](SourceDay& day) {
    ++done;
    if (run.progress) run.progress(done, total);
    if (!store::IsStorableDate(day.date)) {
      ++result.counts.refused;
      return true;
    }
    const FittedText fitted = FitText(day.text, day.longer, /*lossy=*/true);
    store::EntryRecord stored;
    stored.date = day.date;
    store::Status loaded = store::LoadEntry(context, stored);
    // A day that cannot be read is kept unless it is to be replaced.
    const bool damaged = store::IsDamagedBlock(loaded) || store::IsLockedEntry(loaded);
    if (!loaded.ok() && !damaged) {
      failure = loaded;
      return false;
    }
    const bool held = !damaged && (!stored.text.empty() || stored.mood != 0 ||
                                   !stored.last_edit.IsEmpty());
    // A source that says no mood (jrnl, RedNotebook, a day file without
    // one in its front matter) leaves the mood set in the journal as it is.
    const int mood = day.mood_given || damaged ? day.mood : stored.mood;
    if (held && stored.text == fitted.text && stored.mood == mood) {
      ++result.counts.skipped;
      return true;
    }
    const bool kept = damaged || !stored.text.empty() || stored.mood != 0;
    if (kept && !options.replace) {
      err << "velmo: " << DayText(day.date)
          << (damaged ? ": der gespeicherte Eintrag ist nicht lesbar"
                      : " hat im Tagebuch schon Text oder eine Stimmung")
          << " und bleibt, wie er ist (--replace ersetzt ihn).\n";
      ++result.counts.refused;
      return true;
    }
    if (kept) {
      // What a replacement changes, so that nothing goes unnoticed.
      err << "velmo: " << DayText(day.date) << (options.dry_run ? " würde ersetzt: " : " ersetzt: ");
      if (damaged) {
        err << "der unlesbare Eintrag";
      } else {
        std::string parts;
        if (stored.text != fitted.text) parts = "der Text";
        if (stored.mood != mood) {
          parts += (parts.empty() ? "" : ", ") + std::string("die Stimmung ") +
                   std::to_string(stored.mood) + " durch " + std::to_string(mood);
        } else if (mood != 0 && !day.mood_given) {
          parts += (parts.empty() ? "" : "; ") + std::string("die Stimmung ") +
                   std::to_string(mood) + " bleibt";
        }
        err << parts;
      }
      err << "\n";
    }
    if (options.dry_run) {
      ++(kept ? result.counts.replaced : result.counts.imported);
      return true;
    }
    if (!batch.empty() && batch.front().date.year != day.date.year && !save_batch()) return false;
    ++(kept ? pending_replaced : pending_imported);
    store::DayToSave& entry = batch.emplace_back();
    entry.date = day.date;
    entry.text = fitted.text;
    entry.mood = static_cast<int8_t>(mood);
    entry.last_edit = !day.last_edit.IsEmpty() && store::IsStorableDate(day.last_edit)
                          ? store::DayNumberOf(day.last_edit)
                          : today;
    return true;
  });
  // Also after a fault of the source: what was read before it is saved, as
  // the days before it would have been.
  if (failure.ok()) save_batch();
  if (!failure.ok()) {
    // Every day counted is saved; the year that failed is as before.
    err << "velmo: " << FailureText(failure) << "\n"
        << "velmo: Abgebrochen; bis dahin " << ImportSummary(result.counts, false) << "\n"
        << std::flush;
    result.end = ImportEnd::kStoreFailed;
    return result;
  }
  if (!read) {
    err << "velmo: " << source.error() << "\n" << std::flush;
    result.end = ImportEnd::kSourceFault;
    return result;
  }
  err.flush();
  return result;
}

}  // namespace velmo::cli
