// Treats the input as a folder to import: names and contents of day files,
// subfolders, RedNotebook's month files, front matter. The folder is read
// twice as the import does, and saved into an in-memory journal.
//
// Input: byte 0 = options (bits 0..1: the format: detected, day files,
// RedNotebook; bit 2: lossy), then records separated by a zero byte,
// alternately a path below the folder ("/" between folders) and a file's
// content.
//
// Properties: both passes hand out the same days; the dates rise strictly;
// no text is longer than what a source hands out; every day saved reads
// back as fitted, with the mood of the source or the one it kept.
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/journal_import.h"
#include "store/calendar.h"
#include "store/journal_store.h"
#include "support/memory_file_system.h"

namespace {

using namespace velmo;

constexpr char kFolder[] = "/quelle";
constexpr char kJournal[] = "/journal/";

struct HandedOut {
  store::DayNumber day;
  int mood;
  bool mood_given;
  std::string text;
  bool longer;
  friend bool operator==(const HandedOut&, const HandedOut&) = default;
};

// A path made of the input's name: empty parts, "." and ".." dropped.
std::string CleanPath(const std::string& name) {
  std::string path, part;
  auto end_part = [&] {
    if (!part.empty() && part != "." && part != "..") path += (path.empty() ? "" : "/") + part;
    part.clear();
  };
  for (char ch : name) {
    if (ch == '/') {
      end_part();
    } else {
      part += ch;
    }
  }
  end_part();
  return path;
}

std::vector<HandedOut> Pass(cli::ImportSource& source, bool& ok) {
  std::vector<HandedOut> days;
  ok = source.ForEachDay([&](cli::SourceDay& day) {
    days.push_back(HandedOut{store::DayNumberOf(day.date), day.mood, day.mood_given, day.text,
                             day.longer});
    return true;
  });
  return days;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  store::MemoryFileSystem files;
  files.MakeDirectory(kFolder);
  files.MakeDirectory(kJournal);
  std::set<std::string> file_paths, folder_paths;
  size_t at = 0;
  for (int made = 0; at <= input.size() && made < 64; ++made) {
    size_t end = input.find('\0', at);
    if (end == std::string::npos) end = input.size();
    const std::string name = CleanPath(input.substr(at, end - at));
    at = end + 1;
    end = at <= input.size() ? input.find('\0', at) : std::string::npos;
    if (end == std::string::npos) end = input.size();
    const std::string content = at <= input.size() ? input.substr(at, end - at) : std::string();
    at = end + 1;
    if (name.empty() || folder_paths.count(name) || file_paths.count(name)) continue;
    // A file cannot stand where a folder is, nor a folder where a file is.
    bool clash = false;
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      if (file_paths.count(name.substr(0, slash))) clash = true;
    }
    if (clash) continue;
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      folder_paths.insert(name.substr(0, slash));
    }
    file_paths.insert(name);
    files.SetFile(std::string(kFolder) + "/" + name, content);
  }

  const cli::ImportFormat formats[] = {cli::ImportFormat::kDetect, cli::ImportFormat::kFiles,
                                       cli::ImportFormat::kRedNotebook,
                                       cli::ImportFormat::kDetect};
  std::string error;
  std::unique_ptr<cli::ImportSource> source =
      cli::OpenImportSource(files, kFolder, formats[options & 3], error);
  if (!source) return 0;

  bool first_ok = false, second_ok = false;
  const std::vector<HandedOut> first = Pass(*source, first_ok);
  const std::vector<HandedOut> second = Pass(*source, second_ok);
  if (first_ok != second_ok || first != second) __builtin_trap();
  if (!first_ok) return 0;
  for (size_t i = 0; i < first.size(); ++i) {
    if (i > 0 && first[i].day <= first[i - 1].day) __builtin_trap();
    if (first[i].text.size() > cli::kKeptSourceText) __builtin_trap();
  }

  // Saved, lossy and replacing whatever is there, into a journal whose
  // days hold a mood of their own: each reads back as fitted.
  store::StoreContext context;
  context.journal_dir = kJournal;
  context.files = &files;
  context.today = store::DayNumberOf(store::Date{17, 12, 2026});
  for (size_t i = 0; i < first.size(); i += 2) {
    const store::Date date = store::DateOfDayNumber(first[i].day);
    if (!store::IsStorableDate(date)) continue;
    store::EntryRecord kept;
    kept.date = date;
    kept.text = "Alt";
    kept.mood = 7;
    if (!store::SaveEntry(context, kept).ok()) __builtin_trap();
  }
  cli::ImportRun run;
  run.context = context;
  run.options.lossy = true;
  run.options.replace = true;
  std::ostringstream err;
  run.err = &err;
  const cli::ImportResult result = cli::ImportDays(*source, run);
  if (result.end != cli::ImportEnd::kDone) __builtin_trap();
  for (size_t i = 0; i < first.size(); ++i) {
    const store::Date date = store::DateOfDayNumber(first[i].day);
    if (!store::IsStorableDate(date)) continue;
    store::EntryRecord saved;
    saved.date = date;
    if (!store::LoadEntry(context, saved).ok()) __builtin_trap();
    const cli::FittedText fitted = cli::FitText(first[i].text, first[i].longer, true);
    if (saved.text != fitted.text) __builtin_trap();
    const int mood = first[i].mood_given ? first[i].mood : (i % 2 == 0 ? 7 : 0);
    if (saved.mood != mood) __builtin_trap();
  }
  return 0;
}
