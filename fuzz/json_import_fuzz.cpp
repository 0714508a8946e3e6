// The JSON import reads files from elsewhere: whatever the bytes, it must
// refuse what it cannot use and never crash, and what it takes must hold
// together. Each input is read as detected, as our export and as jrnl's;
// the properties checked:
// - a second pass hands out the same days (the import checks in one pass
//   and saves in the next);
// - the days come in rising date order, each once;
// - jrnl's entries read in passes of two entries give the same days as
//   read in one pass;
// - the lossy cut keeps the longest whole lines that fit in 8191 bytes.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "cli/journal_import.h"
#include "store/store_format.h"
#include "support/memory_file_system.h"

namespace {

using velmo::cli::FittedText;
using velmo::cli::ImportFormat;
using velmo::cli::SourceDay;

struct Day {
  int year, month, day, mood;
  bool has_mood, longer;
  std::string text;
  std::vector<size_t> starts;
  friend bool operator==(const Day&, const Day&) = default;
};

bool ReadAll(velmo::cli::ImportSource& source, std::vector<Day>& days) {
  days.clear();
  return source.ForEachDay([&](SourceDay& day) {
    Day seen{day.date.year, day.date.month, day.date.day, day.mood, day.mood_given, day.longer,
             day.text, {}};
    for (const velmo::cli::SourcePart& part : day.parts) seen.starts.push_back(part.start);
    days.push_back(std::move(seen));
    return true;
  });
}

void CheckCut(const Day& day) {
  const FittedText whole = velmo::cli::FitText(day.text, day.longer, /*lossy=*/false);
  const FittedText cut = velmo::cli::FitText(day.text, day.longer, /*lossy=*/true);
  if (!cut.cut) {
    if (cut.text != whole.text) __builtin_trap();
    return;
  }
  const size_t room = velmo::store::kMaxEntryText;
  const std::string& kept = cut.text;
  if (kept.size() > room || whole.text.compare(0, kept.size(), kept) != 0) __builtin_trap();
  if (cut.kept_source > day.text.size()) __builtin_trap();
  // No later line end that still leaves its line in the room.
  const size_t later = whole.text.find("\r\n", kept.size() + 1);
  if (later != std::string::npos && later <= room) __builtin_trap();
  // Either at a line end or, with none in the room, where the room ends.
  const bool at_line_end = whole.text.compare(kept.size(), 2, "\r\n") == 0;
  const size_t first_end = whole.text.find("\r\n");
  if (!at_line_end && (kept.size() != room || (first_end != std::string::npos && first_end <= room))) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  velmo::store::MemoryFileSystem files;
  files.SetFile("/quelle.json", std::string(reinterpret_cast<const char*>(data), size));
  for (ImportFormat format : {ImportFormat::kDetect, ImportFormat::kVelmo, ImportFormat::kJrnl}) {
    std::string error;
    std::unique_ptr<velmo::cli::ImportSource> source =
        velmo::cli::OpenImportSource(files, "/quelle.json", format, error);
    if (!source) continue;
    std::vector<Day> first, second;
    const bool read = ReadAll(*source, first);
    if (!read && source->error().empty()) __builtin_trap();
    if (ReadAll(*source, second) != read || second != first) __builtin_trap();
    if (!read) continue;
    for (size_t i = 1; i < first.size(); ++i) {
      if (std::tie(first[i - 1].year, first[i - 1].month, first[i - 1].day) >=
          std::tie(first[i].year, first[i].month, first[i].day)) {
        __builtin_trap();
      }
    }
    for (const Day& day : first) CheckCut(day);
    // Each pass reads the whole file: small inputs only.
    if (format == ImportFormat::kJrnl && size <= 4096) {
      const size_t pass = velmo::cli::jrnl_pass_entries;
      velmo::cli::jrnl_pass_entries = 2;
      std::unique_ptr<velmo::cli::ImportSource> again =
          velmo::cli::OpenImportSource(files, "/quelle.json", format, error);
      std::vector<Day> in_passes;
      const bool read_again = again && ReadAll(*again, in_passes);
      velmo::cli::jrnl_pass_entries = pass;
      if (!read_again || in_passes != first) __builtin_trap();
    }
  }
  return 0;
}
