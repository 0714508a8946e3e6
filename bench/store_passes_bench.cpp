// The passes over a large store, each next to a plain copy or read of the
// same files in the same run, so that the ratios say what the passes cost
// beyond moving the bytes: 30 years, one entry of about 2 KB per day, each
// with three dead versions before it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "lists/term_search.h"
#include "lists/year_lists.h"
#include "store/calendar.h"
#include "store/journal_store.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/reorganise.h"
#include "store/store_format.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;
using namespace velmo;

constexpr int kFirstYear = 1990;
constexpr int kYears = 30;
constexpr int kDeadVersions = 3;
constexpr int kSearchYear = 2005;
constexpr char kPassword[] = "Kennwort";

std::string EntryText(int seed) {
  static const char* const kWords[] = {"Heute ",  "war ",   "ein ",    "langer ", "Tag ",
                                       "im ",     "Garten ", "und ",   "abends ", "Regen ",
                                       "Besuch ", "Brief ", "Arbeit ", "Stadt ",  "\r\n"};
  std::string text;
  unsigned state = static_cast<unsigned>(seed) * 2654435761u + 7;
  while (text.size() < 2048) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 15];
    if ((state >> 8) % 50 == 0) text += std::to_string(state % 100000) + " ";
  }
  text.resize(2048);
  return text;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* file = std::fopen(name.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadFile(const std::string& name) {
  std::string bytes(fs::file_size(name), '\0');
  FILE* file = std::fopen(name.c_str(), "rb");
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(got);
  return bytes;
}

// The store, written directly in its formats: every day of every year has
// its three dead blocks and its live block, packed, in its month file. The
// enciphered store is the same store with every block enciphered with the
// password, so that the password change and the reorganisation work on
// stores of one shape.
struct Store {
  std::string base;
  std::string plain;        // the store as saved, no password
  std::string enciphered;   // the same store, every block enciphered with kPassword
  std::string work;         // where each pass runs
  std::string copy_target;  // where the plain copy goes
  std::vector<std::string> search_texts;   // the search year's texts, decoded
  std::vector<std::string> search_blocks;  // the same texts as stored (packed)

  Store() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmo-bench-XXXXXX";
    base = std::string(::mkdtemp(pattern.data())) + "/";
    plain = base + "plain/";
    enciphered = base + "enciphered/";
    work = base + "work/";
    copy_target = base + "copy/";
    for (const std::string& dir : {plain, enciphered, work, copy_target}) fs::create_directory(dir);

    int seed = 0;
    for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
      std::string index;
      std::string enciphered_index;
      std::map<int, std::string> months;
      std::map<int, std::string> enciphered_months;
      for (int number = 0; number < store::kRecordsPerYear; ++number) {
        store::IndexRecord record = store::FreshIndexRecord(year, number);
        store::Date date = store::DateOfDayNumber(record.day);
        if (date.year == year) {
          std::string text = EntryText(seed++);
          std::string block = store::EncodeStoredBlock(text, false, true, {});
          std::string enciphered_block = store::EncodeStoredBlock(text, true, true, kPassword);
          std::string& month = months[date.month];
          std::string& enciphered_month = enciphered_months[date.month];
          for (int version = 0; version < kDeadVersions; ++version) {
            month += block;
            enciphered_month += enciphered_block;
          }
          record.compressed = 1;
          record.last_edit = record.day;
          store::IndexRecord enciphered_record = record;
          record.offset = static_cast<uint32_t>(month.size());
          record.length = static_cast<uint16_t>(block.size());
          month += block;
          enciphered_record.enciphered = 1;
          enciphered_record.offset = static_cast<uint32_t>(enciphered_month.size());
          enciphered_record.length = static_cast<uint16_t>(enciphered_block.size());
          enciphered_month += enciphered_block;
          store::EncodedIndexRecord bytes = store::EncodeIndexRecord(enciphered_record);
          enciphered_index.append(bytes.begin(), bytes.end());
          if (year == kSearchYear) {
            search_texts.push_back(text);
            search_blocks.push_back(block);
          }
        } else {
          store::EncodedIndexRecord bytes = store::EncodeIndexRecord(record);
          enciphered_index.append(bytes.begin(), bytes.end());
        }
        store::EncodedIndexRecord bytes = store::EncodeIndexRecord(record);
        index.append(bytes.begin(), bytes.end());
      }
      WriteFile(store::IndexFileName(plain, year), index);
      WriteFile(store::IndexFileName(enciphered, year), enciphered_index);
      for (const auto& [month, bytes] : months) {
        WriteFile(store::TextFileName(plain, month, year), bytes);
      }
      for (const auto& [month, bytes] : enciphered_months) {
        WriteFile(store::TextFileName(enciphered, month, year), bytes);
      }
    }
    // A store the benchmarks cannot build would time nothing meaningful.
    if (!store::WritePasswordFile(velmo::testing::DiskFiles(), plain, "").ok()) std::abort();
    uintmax_t bytes = 0;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(plain)) {
      bytes += fs::file_size(entry.path());
      ++count;
    }
    std::fprintf(stderr, "store: %d files, %.1f MB, %zu entries in the searched year\n", count,
                 static_cast<double>(bytes) / 1e6, search_texts.size());
    if (!store::WritePasswordFile(velmo::testing::DiskFiles(), enciphered, kPassword).ok()) {
      std::abort();
    }
  }
  ~Store() { fs::remove_all(base); }

  store::StoreContext Context(const std::string& dir) const {
    store::StoreContext context;
    context.files = &velmo::testing::DiskFiles();
    context.journal_dir = dir;
    context.use_compression = true;
    return context;
  }

  static void Restore(const std::string& from, const std::string& to) {
    for (const auto& entry : fs::directory_iterator(to)) fs::remove(entry.path());
    for (const auto& entry : fs::directory_iterator(from)) {
      fs::copy_file(entry.path(), to + entry.path().filename().string());
    }
  }

  // Reads every file of `from` and writes it into `to`, each made durable
  // when `sync` is set, as the passes make each month durable.
  static void PlainCopy(const std::string& from, const std::string& to, bool sync) {
    for (const auto& entry : fs::directory_iterator(from)) {
      std::string bytes = ReadFile(entry.path().string());
      int fd = ::open((to + entry.path().filename().string()).c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (::write(fd, bytes.data(), bytes.size()) < 0) std::abort();
      if (sync) ::fsync(fd);
      ::close(fd);
    }
    if (sync) {
      int dir = ::open(to.c_str(), O_RDONLY | O_DIRECTORY);
      ::fsync(dir);
      ::close(dir);
    }
  }
};

Store& TheStore() {
  static Store store;
  return store;
}

void BM_Reorganise(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) {
    state.PauseTiming();
    Store::Restore(s.plain, s.work);
    state.ResumeTiming();
    store::Status status = store::Reorganise(s.Context(s.work));
    if (!status.ok()) state.SkipWithError(status.Describe().c_str());
  }
}

void BM_PasswordChange(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) {
    state.PauseTiming();
    Store::Restore(s.enciphered, s.work);
    store::StoreContext context = s.Context(s.work);
    context.password = kPassword;
    state.ResumeTiming();
    store::Status status = store::ChangePassword(context, "anderes Wort");
    if (!status.ok()) state.SkipWithError(status.Describe().c_str());
  }
}

void BM_PlainCopy(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) Store::PlainCopy(s.plain, s.copy_target, state.range(0) != 0);
}

void BM_ListAllEntries(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) {
    store::Result<lists::DayLineCollection> lines = lists::ListAllEntries(s.Context(s.plain));
    if (!lines.ok() || lines->size() < 10000) state.SkipWithError("list incomplete");
  }
}

// The same index files, read whole, nothing more.
void BM_ReadIndexFiles(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) {
    size_t total = 0;
    for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
      total += ReadFile(store::IndexFileName(s.plain, year)).size();
    }
    benchmark::DoNotOptimize(total);
  }
}

void BM_FindTermInYear(benchmark::State& state) {
  Store& s = TheStore();
  const std::string index = "VLM_" + std::to_string(kSearchYear) + ".IDX";
  for (auto _ : state) {
    store::Result<lists::DayLineCollection> found =
        lists::FindTermInYear(s.Context(s.plain), "briefe", index);
    benchmark::DoNotOptimize(found);
  }
}

// The year's files read whole, then a case-sensitive scan of the decoded
// texts for the same term.
void BM_ReadYearAndScanTexts(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) {
    size_t total = ReadFile(store::IndexFileName(s.plain, kSearchYear)).size();
    for (int month = 1; month <= 12; ++month) {
      total += ReadFile(store::TextFileName(s.plain, month, kSearchYear)).size();
    }
    int hits = 0;
    for (const std::string& text : s.search_texts) {
      hits += ::memmem(text.data(), text.size(), "BRIEFE", 6) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(hits);
  }
}

// The unpacking alone of the blocks BM_FindTermInYear decodes, from memory:
// the part of the search that only a faster decoder can shorten.
void BM_DecodeSearchYearBlocks(benchmark::State& state) {
  Store& s = TheStore();
  std::vector<uint8_t> text(store::kMaxEntryText);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& block : s.search_blocks) {
      total += store::DecodeStoredBlockInto(reinterpret_cast<const uint8_t*>(block.data()),
                                            block.size(), false, true, {}, text.data());
    }
    benchmark::DoNotOptimize(total);
  }
}

// Standard output as /dev/null takes it: every byte counted, none kept.
class CountingOutput : public std::streambuf {
 public:
  size_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    ++bytes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += static_cast<size_t>(count);
    return count;
  }
};

// The command line's search over every year of the store: Arg 0 a term
// found nowhere, Arg 1 one found in every entry (a line per day).
void BM_SearchAllYears(benchmark::State& state) {
  Store& s = TheStore();
  cli::ParsedCommandLine parsed =
      cli::ParseCommandLine({"search", state.range(0) == 0 ? "briefe" : "garten"});
  for (auto _ : state) {
    CountingOutput sink;
    std::ostream out(&sink);
    std::ostringstream err;
    cli::CommandEnvironment environment;
    environment.journal_dir = s.plain;
    environment.out = &out;
    environment.err = &err;
    environment.files = &velmo::testing::DiskFiles();
    environment.today = [] { return store::Date{1, 1, kFirstYear + kYears}; };
    const int code = cli::RunSearch(parsed.line, environment);
    if (code != 0) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(sink.bytes);
  }
}

// The floor of that search: every index file and every month file of the
// store read whole, and every stored text decoded, nothing compared.
void BM_ReadAndDecodeAllTexts(benchmark::State& state) {
  Store& s = TheStore();
  std::vector<uint8_t> text(store::kMaxEntryText);
  for (auto _ : state) {
    size_t total = 0;
    for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
      const std::string index = ReadFile(store::IndexFileName(s.plain, year));
      std::array<std::string, 13> months;
      for (int month = 1; month <= 12; ++month) {
        months[static_cast<size_t>(month)] = ReadFile(store::TextFileName(s.plain, month, year));
      }
      for (size_t at = 0; at + store::kIndexRecordSize <= index.size();
           at += store::kIndexRecordSize) {
        const store::IndexRecord record =
            store::DecodeIndexRecord(reinterpret_cast<const uint8_t*>(index.data()) + at);
        if (record.length == 0) continue;
        const std::string& month =
            months[static_cast<size_t>(store::DateOfDayNumber(record.day).month)];
        total += store::DecodeStoredBlockInto(
            reinterpret_cast<const uint8_t*>(month.data()) + record.offset, record.length,
            record.enciphered != 0, record.compressed != 0, {}, text.data());
      }
    }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_Reorganise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasswordChange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListAllEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadIndexFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindTermInYear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadYearAndScanTexts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeSearchYearBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAllYears)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndDecodeAllTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the ratios of each pass to its plain counterpart after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("Reorganise / plain copy with fsync", "BM_Reorganise", "BM_PlainCopy/1/real_time");
    Ratio("Reorganise / plain copy", "BM_Reorganise", "BM_PlainCopy/0/real_time");
    Ratio("Password change / plain copy with fsync", "BM_PasswordChange",
          "BM_PlainCopy/1/real_time");
    Ratio("Password change / plain copy", "BM_PasswordChange", "BM_PlainCopy/0/real_time");
    Ratio("Password change / Reorganise", "BM_PasswordChange", "BM_Reorganise");
    Ratio("ListAllEntries / reading the index files", "BM_ListAllEntries", "BM_ReadIndexFiles");
    Ratio("FindTermInYear / reading the year and scanning its texts", "BM_FindTermInYear",
          "BM_ReadYearAndScanTexts");
    Ratio("Unpacking the searched year / FindTermInYear", "BM_DecodeSearchYearBlocks",
          "BM_FindTermInYear");
    Ratio("search, no hit / reading and decoding every text", "BM_SearchAllYears/0/",
          "BM_ReadAndDecodeAllTexts");
    Ratio("search, a hit every day / reading and decoding every text", "BM_SearchAllYears/1/",
          "BM_ReadAndDecodeAllTexts");
  }

 private:
  void Ratio(const char* what, const std::string& pass, const std::string& plain) {
    auto find = [&](const std::string& prefix) -> std::pair<double, double> {
      for (const auto& [name, times] : times_) {
        if (name.rfind(prefix, 0) == 0 &&
            (name.size() == prefix.size() || name.find("real_time") != std::string::npos)) {
          return times;
        }
      }
      return {0, 0};
    };
    auto [pass_real, pass_cpu] = find(pass);
    auto [plain_real, plain_cpu] = find(plain);
    if (pass_real > 0 && plain_real > 0 && plain_cpu > 0) {
      std::printf("ratio  %-58s %8.2f real %8.2f cpu\n", what, pass_real / plain_real,
                  pass_cpu / plain_cpu);
    }
  }

  // Median real and CPU time of each benchmark, in its unit.
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
