// Export and import of a 30-year journal (one entry of about 2 KB a day),
// each next to its floor in the same run: the export beside reading every
// file of the journal (and beside one that holds every day before it
// writes, as the export once did), the import beside a durable copy of the
// store it writes (each file copied and synced, then the folder) and beside
// saving the same days one by one from memory. Time per MB of the JSON,
// and the process's peak memory (VmHWM, reset before each run) as
// counters. The store lives in /dev/shm when there is one, so that the
// figures show the work and not the disk's flushes; VELMO_BENCH_DIR names
// another folder (one on a disk: what the flushes cost). The peaks are
// taken before any timing, each in a child forked from the still small
// process (its ru_maxrss), so that no run's freed heap counts for another.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/export_formats.h"
#include "store/calendar.h"
#include "support/forwarding_file_system.h"
#include "support/test_environment.h"
#include "store/journal_store.h"
#include "store/store_check.h"
#include "store/year_files.h"
#include "codepage/codepage.h"

namespace {

namespace fs = std::filesystem;
using namespace velmo;

constexpr int kFirstYear = 1990;
constexpr int kYears = 30;

std::string EntryText(int seed) {
  static const char* const kWords[] = {"Heute ",  "war ",    "ein ",   "langer ", "Tag ",
                                       "im ",     "Garten ", "und ",   "abends ", "Regen ",
                                       "Besuch ", "Brief ",  "Ärger ", "Stadt ",  "\r\n"};
  std::string text;
  unsigned state = static_cast<unsigned>(seed) * 2654435761u + 7;
  while (text.size() < 2048) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 15];
  }
  text.resize(2048);
  return tk::Cp850FromUtf8(text);
}

// Setting the store up needs no flushes.
class WithoutFlushes : public store::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  store::Status Sync(store::FileHandle) override { return store::Status::Ok(); }
  store::Status SyncDirectory(const std::string&) override { return store::Status::Ok(); }
};

// The peak resident memory of a child that runs `work` once, in MiB.
double ChildPeakMiB(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Journal {
  std::string base;
  std::string journal;  // the 30 years, packed
  std::string json;     // their export
  std::string target;   // where imports go
  size_t json_bytes = 0;
  double export_peak = 0, held_peak = 0, import_peak = 0, save_peak = 0;

  Journal() {
    const char* chosen = std::getenv("VELMO_BENCH_DIR");
    const fs::path root = chosen != nullptr     ? fs::path(chosen)
                          : fs::exists("/dev/shm") ? fs::path("/dev/shm")
                                                   : fs::temp_directory_path();
    base = (root / ("velmo_transfer_bench_" + std::to_string(::getpid()))).string();
    journal = base + "/journal/";
    target = base + "/target/";
    json = base + "/journal.json";
    fs::create_directories(journal);
    WithoutFlushes files(velmo::testing::DiskFiles());
    store::StoreContext context;
    context.journal_dir = journal;
    context.files = &files;
    context.use_compression = true;
    int seed = 0;
    for (store::Date date{1, 1, kFirstYear}; date.year < kFirstYear + kYears;
         date = store::StepDate(date, 1, 0)) {
      store::EntryRecord entry;
      entry.date = date;
      entry.text = EntryText(seed);
      entry.mood = static_cast<int8_t>(seed % 21 - 10);
      context.today = store::DayNumberOf(date);
      if (!store::SaveEntry(context, entry).ok()) std::abort();
      ++seed;
    }
    if (Export(json) != 0) std::abort();
    json_bytes = fs::file_size(json);
    export_peak = ChildPeakMiB([&] { Export(base + "/out.json"); });
    held_peak = ChildPeakMiB([&] { ExportHoldingEveryDay(); });
    import_peak = ChildPeakMiB([&] { Import(); });
    // The imported store stays for the durable copy's runs.
    if (Import() != 0) std::abort();
    save_peak = ChildPeakMiB([&] { SaveFromMemory(); });
  }
  ~Journal() { fs::remove_all(base); }

  int Export(const std::string& output) const {
    cli::CommandLine line;
    line.command = cli::Command::kExport;
    line.output = output;
    std::ostringstream out, err;
    cli::CommandEnvironment environment;
    environment.journal_dir = journal;
    environment.out = &out;
    environment.err = &err;
    environment.files = &velmo::testing::DiskFiles();
    environment.today = [] { return store::Date{1, 1, kFirstYear + kYears}; };
    return cli::RunExport(line, environment);
  }

  void ExportHoldingEveryDay() const {
    std::vector<cli::ExportDay> days;
    store::Result<std::vector<std::string>> names =
        store::FindYearIndexFiles(velmo::testing::DiskFiles(), journal);
    for (const std::string& name : *names) {
      const int year = *store::YearOfIndexName(name);
      store::Result<store::CheckedYear> checked =
          store::CheckYear(velmo::testing::DiskFiles(), journal, name, year, "", true);
      for (const store::CheckedDay& day : checked->days) {
        days.push_back(cli::ExportDay{day.date, day.record.mood,
                                      store::DateOfDayNumber(day.record.last_edit),
                                      cli::ExportedText(day.text)});
      }
    }
    const std::string all = cli::ExportAll(cli::ExportFormat::kJson, {}, days);
    std::ofstream(base + "/held.json", std::ios::binary) << all;
  }

  void SaveFromMemory() const {
    fs::remove_all(target);
    fs::create_directories(target);
    store::StoreContext context;
    context.journal_dir = target;
    context.files = &velmo::testing::DiskFiles();
    int seed = 0;
    for (store::Date date{1, 1, kFirstYear}; date.year < kFirstYear + kYears;
         date = store::StepDate(date, 1, 0)) {
      store::EntryRecord entry;
      entry.date = date;
      entry.text = EntryText(seed);
      entry.mood = static_cast<int8_t>(seed % 21 - 10);
      context.today = store::DayNumberOf(date);
      if (!store::SaveEntry(context, entry).ok()) std::abort();
      ++seed;
    }
  }

  // Every file of `from` read whole; the bytes read.
  static size_t ReadEveryFile(const std::string& from) {
    std::vector<char> buffer(1 << 16);
    size_t total = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
      const int fd = ::open(entry.path().c_str(), O_RDONLY);
      if (fd < 0) std::abort();
      for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        total += static_cast<size_t>(got);
      }
      ::close(fd);
    }
    return total;
  }

  // Every file of the imported store copied into a fresh folder and synced,
  // then the folder synced: what the import's bytes cost to make durable.
  void DurableCopyOfImport() const {
    const std::string copy = base + "/copy/";
    fs::remove_all(copy);
    fs::create_directories(copy);
    std::vector<char> buffer(1 << 16);
    for (const fs::directory_entry& entry : fs::directory_iterator(target)) {
      const int in = ::open(entry.path().c_str(), O_RDONLY);
      const int out = ::open((copy + entry.path().filename().string()).c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0) std::abort();
      for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
        if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) std::abort();
      }
      if (::fsync(out) != 0) std::abort();
      ::close(in);
      ::close(out);
    }
    const int folder = ::open(copy.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::fsync(folder) != 0) std::abort();
    ::close(folder);
  }

  int Import() const {
    fs::remove_all(target);
    fs::create_directories(target);
    cli::CommandLine line;
    line.command = cli::Command::kImport;
    line.source = json;
    std::ostringstream out, err;
    cli::CommandEnvironment environment;
    environment.journal_dir = target;
    environment.out = &out;
    environment.err = &err;
    environment.files = &velmo::testing::DiskFiles();
    environment.today = [] { return store::Date{1, 1, kFirstYear + kYears}; };
    return cli::RunImport(line, environment);
  }
};

const Journal& TheJournal() {
  static Journal journal;
  return journal;
}

void Report(benchmark::State& state, double peak) {
  const Journal& journal = TheJournal();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(journal.json_bytes));
  state.counters["peak_MiB"] = peak;
  state.counters["json_MB"] = static_cast<double>(journal.json_bytes) / 1e6;
}

void BM_Export(benchmark::State& state) {
  const Journal& journal = TheJournal();
  for (auto _ : state) {
    if (journal.Export(journal.base + "/out.json") != 0) state.SkipWithError("export failed");
  }
  Report(state, journal.export_peak);
}

// The peer: every day read and held, then written at once.
void BM_ExportHoldingEveryDay(benchmark::State& state) {
  const Journal& journal = TheJournal();
  for (auto _ : state) journal.ExportHoldingEveryDay();
  Report(state, journal.held_peak);
}

void BM_Import(benchmark::State& state) {
  const Journal& journal = TheJournal();
  for (auto _ : state) {
    if (journal.Import() != 0) state.SkipWithError("import failed");
  }
  Report(state, journal.import_peak);
}

// The floor of the export: every file of the journal read.
void BM_ReadEveryFileOfTheJournal(benchmark::State& state) {
  const Journal& journal = TheJournal();
  for (auto _ : state) benchmark::DoNotOptimize(Journal::ReadEveryFile(journal.journal));
  Report(state, 0);
}

// The floor of the import: the store it writes, copied durably.
void BM_DurableCopyOfTheImportedStore(benchmark::State& state) {
  const Journal& journal = TheJournal();
  for (auto _ : state) journal.DurableCopyOfImport();
  Report(state, 0);
}

// The peer: the same days saved straight from memory, no source to read.
void BM_SaveSameDaysFromMemory(benchmark::State& state) {
  const Journal& journal = TheJournal();
  for (auto _ : state) journal.SaveFromMemory();
  Report(state, journal.save_peak);
}

// The journal is made (and the peaks taken) before the first timing.
const bool kMadeFirst = (TheJournal(), true);

BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportHoldingEveryDay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadEveryFileOfTheJournal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DurableCopyOfTheImportedStore)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveSameDaysFromMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
