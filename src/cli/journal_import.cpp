#include "cli/journal_import.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/command_prologue.h"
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
  if (code >= 0x20 && code != 0x7F && code != 0xFFFD && !(code >= 0x80 && code < 0xA0)) {
    tk::AppendUtf8(shown, code);
    return "„" + shown + "“ (" + text + ")";
  }
  if (code == 0xFFFD) return std::string("ein Byte, das kein UTF-8 ist");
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

// The JSON sources read one file.
class JsonSource : public ImportSource {
 public:
  bool Open(store::FileSystem& files, const std::string& path) {
    file_.files = &files;
    store::Result<store::FileHandle> opened = files.Open(path, store::OpenMode::kRead);
    if (!opened.ok()) {
      error_ = FailureText(opened.status());
      return false;
    }
    file_.handle = *opened;
    reader_.emplace(files, *opened, path);
    return true;
  }
  // Starts again at the file's beginning.
  JsonReader& Restart() {
    JsonReader& json = *reader_;
    json.Seek(0, 1);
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
  bool ReadDate(store::Date& date) {
    std::string text;
    if (reader_->Next() != JsonReader::Kind::kString) return Fault("ein Datum erwartet");
    if (!reader_->ReadString(text, 32)) return Stop();
    std::optional<store::Date> parsed = ParseIsoDate(text);
    if (!parsed) return Fault("das Datum " + text + " ist ungültig (JJJJ-MM-TT)");
    date = *parsed;
    return true;
  }

  OpenSource file_;
  std::optional<JsonReader> reader_;
};

// Our own export: {"format": "velmo", "version": 1, "range", "entries": [...]}.
class VelmoSource : public JsonSource {
 public:
  bool ForEachDay(const std::function<bool(SourceDay&)>& take) override {
    error_.clear();
    JsonReader& json = Restart();
    if (json.Next() != JsonReader::Kind::kObject) return Fault("das ist kein Export von VELMO");
    json.BeginObject();
    std::string key, word;
    bool is_velmo = false, has_version = false, has_entries = false;
    while (json.NextKey(key)) {
      if (key == "format") {
        std::string format;
        if (json.Next() != JsonReader::Kind::kString || !json.ReadString(format, 64) ||
            format != "velmo") {
          return Fault("das ist kein Export von VELMO (\"format\")");
        }
        is_velmo = true;
      } else if (key == "version") {
        long version = 0;
        if (json.Next() != JsonReader::Kind::kNumber || !json.ReadInteger(version)) {
          return Fault("\"version\" ist keine Zahl");
        }
        if (version != 1) return Fault("Version " + std::to_string(version) + " ist unbekannt");
        has_version = true;
      } else if (key == "entries") {
        if (!is_velmo || !has_version) {
          return Fault("\"format\" und \"version\" müssen vor \"entries\" stehen");
        }
        if (json.Next() != JsonReader::Kind::kArray) return Fault("\"entries\" ist keine Liste");
        json.BeginArray();
        has_entries = true;
        store::DayNumber previous = 0;
        while (json.NextElement()) {
          SourceDay day;
          if (!ReadEntry(day)) return false;
          const store::DayNumber number = store::DayNumberOf(day.date);
          if (number <= previous) {
            return Fault("der " + DayText(day.date) + " steht nicht nach dem Tag davor");
          }
          previous = number;
          if (!take(day)) return false;
        }
        if (json.failed()) return Stop();
      } else if (!json.SkipValue()) {
        return Stop();
      }
    }
    if (json.failed()) return Stop();
    if (!has_entries) return Fault("\"entries\" fehlt");
    if (!json.AtEnd()) return Stop();
    return true;
  }

 private:
  bool ReadEntry(SourceDay& day) {
    JsonReader& json = *reader_;
    if (json.Next() != JsonReader::Kind::kObject) return Fault("ein Eintrag ist kein Objekt");
    json.BeginObject();
    std::string key, word;
    bool has_date = false;
    while (json.NextKey(key)) {
      if (key == "date") {
        if (!ReadDate(day.date)) return false;
        has_date = true;
      } else if (key == "mood") {
        long mood = 0;
        if (json.Next() != JsonReader::Kind::kNumber || !json.ReadInteger(mood)) {
          return Fault("\"mood\" ist keine ganze Zahl");
        }
        if (mood < -10 || mood > 10) {
          return Fault("die Stimmung " + std::to_string(mood) + " liegt nicht in -10..10");
        }
        day.mood = static_cast<int>(mood);
      } else if (key == "last_edit") {
        if (json.Next() == JsonReader::Kind::kLiteral) {
          if (!json.ReadLiteral(word)) return Stop();
          if (word != "null") return Fault("\"last_edit\" ist kein Datum");
          day.last_edit = {};
        } else if (!ReadDate(day.last_edit)) {
          return false;
        }
      } else if (key == "text") {
        if (json.Next() != JsonReader::Kind::kString) return Fault("\"text\" ist kein Text");
        if (!json.ReadString(day.text, kKeptSourceText, &day.longer)) return Stop();
      } else if (!json.SkipValue()) {
        return Stop();
      }
    }
    if (json.failed()) return Stop();
    if (!has_date) return Fault("einem Eintrag fehlt \"date\"");
    return true;
  }
};

// The other journal's export: entries with "date", "time", "title" and
// "body", in any order; the entries of one day become one text, in the
// order of their times, each its title line and its body, with an empty
// line between two of them. The first pass notes where each entry stands,
// so that the texts are read one day at a time.
class JrnlSource : public JsonSource {
 public:
  bool ForEachDay(const std::function<bool(SourceDay&)>& take) override {
    error_.clear();
    if (!indexed_ && !Index()) return false;
    JsonReader& json = *reader_;
    for (size_t first = 0; first < entries_.size();) {
      size_t end = first;
      while (end < entries_.size() && entries_[end].day == entries_[first].day) ++end;
      SourceDay day;
      day.date = store::DateOfDayNumber(entries_[first].day);
      for (size_t i = first; i < end; ++i) {
        json.Seek(entries_[i].offset, entries_[i].line);
        std::string title, body;
        bool longer = false;
        if (!ReadEntry(title, body, longer)) return false;
        while (!body.empty() && body.back() == '\n') body.pop_back();
        std::string part = title;
        if (!body.empty()) part += "\n" + body;
        if (i > first) part.insert(0, "\n\n");
        if (day.text.size() + part.size() > kKeptSourceText) {
          day.text.append(part, 0, kKeptSourceText - day.text.size());
          longer = true;
        } else {
          day.text += part;
        }
        day.longer = day.longer || longer;
      }
      if (!take(day)) return false;
      first = end;
    }
    return true;
  }

 private:
  struct Entry {
    store::DayNumber day = 0;
    std::string time;
    uint64_t offset = 0;
    uint64_t line = 1;
  };

  bool Index() {
    JsonReader& json = Restart();
    if (json.Next() != JsonReader::Kind::kObject) return Fault("\"entries\" fehlt");
    json.BeginObject();
    std::string key;
    bool has_entries = false;
    while (json.NextKey(key)) {
      if (key != "entries") {
        if (!json.SkipValue()) return Stop();
        continue;
      }
      if (json.Next() != JsonReader::Kind::kArray) return Fault("\"entries\" ist keine Liste");
      json.BeginArray();
      has_entries = true;
      while (json.NextElement()) {
        Entry entry;
        if (json.Next() != JsonReader::Kind::kObject) return Fault("ein Eintrag ist kein Objekt");
        entry.offset = json.offset();
        entry.line = json.line();
        json.BeginObject();
        std::string name;
        bool has_date = false;
        while (json.NextKey(name)) {
          if (name == "date") {
            store::Date date;
            if (!ReadDate(date)) return false;
            entry.day = store::DayNumberOf(date);
            has_date = true;
          } else if (name == "time" && json.Next() == JsonReader::Kind::kString) {
            if (!json.ReadString(entry.time, 16)) return Stop();
          } else if (!json.SkipValue()) {
            return Stop();
          }
        }
        if (json.failed()) return Stop();
        if (!has_date) return Fault("einem Eintrag fehlt \"date\"");
        entries_.push_back(std::move(entry));
      }
      if (json.failed()) return Stop();
    }
    if (json.failed()) return Stop();
    if (!has_entries) return Fault("\"entries\" fehlt");
    if (!json.AtEnd()) return Stop();
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.day != b.day ? a.day < b.day : a.time < b.time;
    });
    indexed_ = true;
    return true;
  }

  bool ReadEntry(std::string& title, std::string& body, bool& longer) {
    JsonReader& json = *reader_;
    json.BeginObject();
    std::string key;
    while (json.NextKey(key)) {
      bool cut = false;
      if ((key == "title" || key == "body") && json.Next() == JsonReader::Kind::kString) {
        if (!json.ReadString(key == "title" ? title : body, kKeptSourceText, &cut)) return Stop();
        longer = longer || cut;
      } else if (!json.SkipValue()) {
        return Stop();
      }
    }
    if (json.failed()) return Stop();
    return true;
  }

  bool indexed_ = false;
  std::vector<Entry> entries_;
};

// A folder of day files, "YYYY-MM-DD.md" or "YYYY-MM-DD.txt"; other names
// are no days and stay unread.
class FilesSource : public ImportSource {
 public:
  FilesSource(store::FileSystem& files, std::string folder)
      : files_(files), folder_(std::move(folder)) {
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  }

  bool ForEachDay(const std::function<bool(SourceDay&)>& take) override {
    error_.clear();
    store::Result<std::vector<std::string>> names = files_.ListDirectory(folder_);
    if (!names.ok()) {
      error_ = FailureText(names.status());
      return false;
    }
    std::optional<store::Date> previous;
    std::string previous_name;
    for (const std::string& name : *names) {
      std::optional<store::Date> date = DateOfName(name);
      if (!date) continue;
      if (previous && *previous == *date) {
        error_ = folder_ + ": " + previous_name + " und " + name + " sind derselbe Tag";
        return false;
      }
      previous = date;
      previous_name = name;
      SourceDay day;
      day.date = *date;
      if (!Read(folder_ + name, day)) return false;
      if (!take(day)) return false;
    }
    return true;
  }

 private:
  static std::optional<store::Date> DateOfName(const std::string& name) {
    if (name.size() < 13 || name[10] != '.') return std::nullopt;
    const std::string_view extension = std::string_view(name).substr(11);
    if (extension != "md" && extension != "txt") return std::nullopt;
    return ParseIsoDate(std::string_view(name).substr(0, 10));
  }

  bool Read(const std::string& name, SourceDay& day) {
    store::Result<store::NodeInfo> node = files_.Inspect(name);
    if (node.ok() && node->kind == store::NodeKind::kDirectory) {
      error_ = name + ": " + ErrorReason(EISDIR);
      return false;
    }
    OpenSource file;
    file.files = &files_;
    store::Result<store::FileHandle> opened = files_.Open(name, store::OpenMode::kRead);
    if (!opened.ok()) {
      error_ = FailureText(opened.status());
      return false;
    }
    file.handle = *opened;
    // One byte more than is kept tells a longer file.
    std::string bytes(kKeptSourceText + 1, '\0');
    store::Result<size_t> got = files_.ReadAt(
        *opened, 0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    if (!got.ok()) {
      error_ = FailureText(got.status());
      return false;
    }
    bytes.resize(*got);
    if (bytes.size() > kKeptSourceText) {
      bytes.resize(kKeptSourceText);
      day.longer = true;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // Line ends of any system; the file's own last line end is no part of
    // the day's text.
    day.text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      day.text += bytes[i];
    }
    if (!day.longer && !day.text.empty() && day.text.back() == '\n') day.text.pop_back();
    return true;
  }

  store::FileSystem& files_;
  std::string folder_;
};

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

std::unique_ptr<ImportSource> OpenImportSource(store::FileSystem& files, const std::string& path,
                                               ImportFormat format, std::string& error) {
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
  if (format == ImportFormat::kDetect) format = folder ? ImportFormat::kFiles : format;
  if (format == ImportFormat::kFiles) {
    if (!folder) {
      error = path + ": " + ErrorReason(ENOTDIR);
      return nullptr;
    }
    return std::make_unique<FilesSource>(files, path);
  }
  if (folder) {
    error = path + ": " + ErrorReason(EISDIR);
    return nullptr;
  }
  if (format == ImportFormat::kDetect) {
    // The first of "format" and "entries" tells: our export names itself first.
    VelmoSource probe;
    if (!probe.Open(files, path)) {
      error = probe.error();
      return nullptr;
    }
    JsonReader& json = probe.Restart();
    std::string key;
    if (json.Next() == JsonReader::Kind::kObject && json.BeginObject()) {
      while (format == ImportFormat::kDetect && json.NextKey(key)) {
        if (key == "format") {
          format = ImportFormat::kVelmo;
        } else if (key == "entries") {
          format = ImportFormat::kJrnl;
        } else if (!json.SkipValue()) {
          break;
        }
      }
    }
    if (format == ImportFormat::kDetect) {
      error = path + ": weder ein Export von VELMO noch eine JSON-Datei mit \"entries\"" +
              (json.failed() ? " (" + json.error() + ")" : std::string());
      return nullptr;
    }
  }
  std::unique_ptr<JsonSource> source;
  if (format == ImportFormat::kVelmo) {
    source = std::make_unique<VelmoSource>();
  } else {
    source = std::make_unique<JrnlSource>();
  }
  if (!source->Open(files, path)) {
    error = source->error();
    return nullptr;
  }
  return source;
}

FittedText FitText(std::string_view utf8, bool longer, bool lossy) {
  FittedText fitted;
  std::string& out = fitted.text;
  out.reserve(std::min(utf8.size() + utf8.size() / 8, size_t{kKeptSourceText * 2}));
  size_t at = 0;
  while (at < utf8.size()) {
    const char32_t code = tk::DecodeUtf8(utf8, at);
    if (code == '\n') {
      out += "\r\n";
      continue;
    }
    uint8_t byte = 0;
    if (code != 0xFFFD && tk::Cp850FromUnicode(code, byte)) {
      out += static_cast<char>(byte);
      continue;
    }
    if (std::find(fitted.missing.begin(), fitted.missing.end(), code) == fitted.missing.end()) {
      fitted.missing.push_back(code);
    }
    out += '?';
    ++fitted.replaced;
  }
  fitted.needed = out.size();
  const bool too_long = longer || out.size() > store::kMaxEntryText;
  fitted.fits = fitted.missing.empty() && !too_long;
  if (!lossy) fitted.replaced = 0;
  if (lossy && too_long) {
    // Up to the end of the last whole line that fits; a first line longer
    // than that is cut where the room ends.
    size_t keep = store::kMaxEntryText;
    const size_t line_end = out.rfind("\r\n", store::kMaxEntryText - 2);
    if (line_end != std::string::npos) keep = line_end;
    out.resize(keep);
    fitted.cut = true;
  }
  return fitted;
}

std::string ImportSummary(const ImportCounts& counts, bool dry_run) {
  if (dry_run) {
    return "Probelauf: " + Days(counts.imported) + " würden importiert, " +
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
            << "in 8191 Bytes passt";
      }
      err << "\n";
      return true;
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
        << " passen nicht ins Tagebuch (--lossy passt sie an).\n"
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
  auto save_batch = [&] {
    if (batch.empty()) return true;
    failure = store::SaveDays(context, batch);
    batch.clear();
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
    if (held && stored.text == fitted.text && stored.mood == day.mood) {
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
    ++(kept ? result.counts.replaced : result.counts.imported);
    if (options.dry_run) return true;
    if (!batch.empty() && batch.front().date.year != day.date.year && !save_batch()) return false;
    store::DayToSave& entry = batch.emplace_back();
    entry.date = day.date;
    entry.text = fitted.text;
    entry.mood = static_cast<int8_t>(day.mood);
    entry.last_edit = !day.last_edit.IsEmpty() && store::IsStorableDate(day.last_edit)
                          ? store::DayNumberOf(day.last_edit)
                          : today;
    return true;
  });
  // Also after a fault of the source: what was read before it is saved, as
  // the days before it would have been.
  if (failure.ok()) save_batch();
  if (!failure.ok()) {
    err << "velmo: " << FailureText(failure) << "\n" << std::flush;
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
