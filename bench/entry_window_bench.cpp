// Opening an entry window on a day with a full entry (8191 bytes, stored
// compressed and enciphered), and saving it with the save-day message (what
// F2 ends in), on an in-memory terminal and real files in a temporary
// directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/test_environment.h"
#include "store/calendar.h"
#include "store/journal_state.h"
#include "store/journal_store.h"
#include "store/store_format.h"
#include "toolkit/core/desktop.h"
#include "toolkit/core/program.h"
#include "support/memory_terminal.h"
#include "windows/day_windows.h"
#include "windows/entry_window.h"
#include "shared/journal_commands.h"

namespace {

// The day that gets the full entry; `today` in the constructor lies three days after it.
constexpr velmo::store::Date kDay{7, 3, 1994};

// 8191 bytes of journal-like text: words from a small list in lines of about
// 60 characters with CR LF, so the coder finds what it finds in real entries.
std::string FullEntryText() {
  static const char* const kWords[] = {
      "heute", "war", "ein", "langer", "Tag", "im", "B\x81ro", "und", "danach", "noch",
      "einkaufen", "gewesen", "Wetter", "sch\x94n", "aber", "kalt", "Abends", "Kino", "mit",
      "Freunden", "gegessen", "gelesen", "m\x81""de", "morgen", "fr\x81h", "raus"};
  std::string text;
  // A fixed seed feeds a linear congruential step, so every run builds the same text; bits 16 and
  // up of each new seed pick the word.
  uint32_t seed = 12345;
  size_t line = 0;
  while (text.size() < velmo::store::kMaxEntryText) {
    seed = seed * 1103515245u + 12345u;
    std::string word = kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    // A word that would carry the line past 60 characters starts a new line with CR LF instead of
    // a space, so `line` counts the characters since the last break.
    if (line + word.size() > 60) {
      text += "\r\n";
      line = 0;
    } else if (line > 0) {
      text += ' ';
      ++line;
    }
    text += word;
    line += word.size();
  }
  // The loop stops only once the size has reached or passed the limit, so the last word may be cut
  // to make exactly kMaxEntryText bytes.
  text.resize(velmo::store::kMaxEntryText);
  return text;
}

class Journal {
 public:
  Journal() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmo_bench_XXXXXX").string();
    // mkdtemp fills in the XXXXXX of `pattern` in place; if it fails, the journal goes into the
    // current directory.
    char* made = mkdtemp(pattern.data());
    dir_ = std::string(made ? made : ".") + "/";
    state.journal_dir = dir_;
    state.files = &velmo::testing::DiskFiles();
    state.password = "Geheimnis";
    state.settings.Flags = velmo::store::Settings::kUseCompression;
    state.today = {10, 3, 1994};
    velmo::store::EntryRecord entry;
    entry.date = kDay;
    entry.text = FullEntryText();
    entry.mood = 4;
    // The outcome is kept rather than aborting, so each benchmark can skip with an error when the
    // entry was not stored.
    ok = velmo::store::SaveEntry(state.Context(), entry).ok();
    program.setUp();
  }
  ~Journal() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  velmo::store::JournalState state;
  tk::MemoryTerminal terminal;
  // Declared after `terminal` and before `windows`, since members are built in this order and each
  // uses the one before.
  tk::Program program{terminal};
  velmo::DayWindows windows{program, state};
  bool ok = false;

 private:
  std::string dir_;
};

void BM_OpenFullEntryWindow(benchmark::State& bench) {
  Journal journal;
  if (!journal.ok) {
    bench.SkipWithError("could not store the entry");
    return;
  }
  for (auto _ : bench) {
    if (!journal.windows.OpenDay(kDay)) {
      bench.SkipWithError("the window did not open");
      return;
    }
    auto* window = journal.windows.Slot(1);
    benchmark::DoNotOptimize(window->editor());
    // Only OpenDay is timed; the window is then taken off the desktop, reported closed and
    // deleted, so the next round opens it afresh.
    bench.PauseTiming();
    journal.program.desktop()->remove(window);
    journal.windows.WindowClosed(window);
    delete window;
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_OpenFullEntryWindow)->Unit(benchmark::kMicrosecond);

void BM_SaveFullEntryWindow(benchmark::State& bench) {
  Journal journal;
  if (!journal.ok || !journal.windows.OpenDay(kDay)) {
    bench.SkipWithError("could not open the entry");
    return;
  }
  velmo::EntryWindow* window = journal.windows.Slot(1);
  for (auto _ : bench) {
    tk::Event save = tk::Event::Message(tk::ev::ProgramMessage, velmo::cmDoSaveDay);
    journal.program.handleEvent(save);
    // A save counts only if the message was consumed and the window no longer reports changes.
    if (save.what != tk::ev::Nothing || window->Modified()) {
      bench.SkipWithError("the save failed");
      return;
    }
  }
}
BENCHMARK(BM_SaveFullEntryWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
