// A sealed journal next to the same journal in its unsealed form, in one
// run: the unlock (the key derivation at the limits a new key file gets),
// opening a day and the year search in each form, the seal pass next to a
// reorganisation of the same store, and the password change of a sealed
// 30-year journal. 30 years, one entry of about 2 KB per day, one dead
// version before each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "lists/term_search.h"
#include "store/calendar.h"
#include "store/journal_store.h"
#include "store/password_file.h"
#include "store/reorganise.h"
#include "store/seal_pass.h"
#include "store/sealing.h"
#include "store/store_format.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;
using namespace velmo;

constexpr int kFirstYear = 1990;
constexpr int kYears = 30;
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

void Restore(const std::string& from, const std::string& to) {
  for (const auto& entry : fs::directory_iterator(to)) fs::remove(entry.path());
  for (const auto& entry : fs::directory_iterator(from)) {
    fs::copy_file(entry.path(), to + entry.path().filename().string());
  }
}

// The seed form (packed blocks, no password) written directly in its
// formats, and the same store sealed by the seal pass.
struct Stores {
  std::string base, seed, sealed, work;
  store::SealKey key;

  Stores() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmo-seal-bench-XXXXXX";
    base = std::string(::mkdtemp(pattern.data())) + "/";
    seed = base + "seed/";
    sealed = base + "sealed/";
    work = base + "work/";
    for (const std::string& dir : {seed, sealed, work}) fs::create_directory(dir);
    int number_seed = 0;
    for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
      std::string index;
      std::map<int, std::string> months;
      for (int number = 0; number < store::kRecordsPerYear; ++number) {
        store::IndexRecord record = store::FreshIndexRecord(year, number);
        const store::Date date = store::DateOfDayNumber(record.day);
        if (date.year == year) {
          const std::string block =
              store::EncodeStoredBlock(EntryText(number_seed++), false, true, {});
          std::string& month = months[date.month];
          month += block;  // the dead version
          record.compressed = 1;
          record.last_edit = record.day;
          record.offset = static_cast<uint32_t>(month.size());
          record.length = static_cast<uint16_t>(block.size());
          month += block;
        }
        store::EncodedIndexRecord bytes = store::EncodeIndexRecord(record);
        index.append(bytes.begin(), bytes.end());
      }
      WriteFile(store::IndexFileName(seed, year), index);
      for (const auto& [month, bytes] : months) {
        WriteFile(store::TextFileName(seed, month, year), bytes);
      }
    }
    if (!store::WritePasswordFile(velmo::testing::DiskFiles(), seed, "").ok()) std::abort();
    Restore(seed, sealed);
    store::StoreContext context = Context(sealed);
    if (!store::SealJournal(context, kPassword, store::DefaultKeyDerivationLimits()).ok()) {
      std::abort();
    }
    key = context.seal_key;
  }
  ~Stores() { fs::remove_all(base); }

  store::StoreContext Context(const std::string& dir) const {
    store::StoreContext context;
    context.journal_dir = dir;
    context.files = &velmo::testing::DiskFiles();
    context.use_compression = true;
    if (dir == sealed) context.seal_key = key;
    return context;
  }
};

Stores& TheStores() {
  static Stores stores;
  return stores;
}

// The key file opened with the password: the key derivation at the limits
// a new key file gets.
void BM_Unlock(benchmark::State& state) {
  Stores& s = TheStores();
  for (auto _ : state) {
    store::Result<store::SealKey> key =
        store::UnlockKeyFile(velmo::testing::DiskFiles(), s.sealed, kPassword);
    if (!key.ok()) state.SkipWithError(key.status().Describe().c_str());
  }
}

// One day loaded, a different day of the searched year each time.
void BM_OpenDay(benchmark::State& state) {
  Stores& s = TheStores();
  const store::StoreContext context = s.Context(state.range(0) ? s.sealed : s.seed);
  int day = 0;
  for (auto _ : state) {
    store::EntryRecord entry;
    entry.date = *store::DateOfIndexRecord(kSearchYear, day);
    day = (day + 37) % 365;
    store::Status status = store::LoadEntry(context, entry);
    if (!status.ok() || entry.text.size() != 2048) state.SkipWithError("day not loaded");
  }
}

void BM_FindTermInYear(benchmark::State& state) {
  Stores& s = TheStores();
  const store::StoreContext context = s.Context(state.range(0) ? s.sealed : s.seed);
  const std::string index = "VLM_" + std::to_string(kSearchYear) + ".IDX";
  for (auto _ : state) {
    store::Result<lists::DayLineCollection> found =
        lists::FindTermInYear(context, "garten", index);
    if (!found.ok() || found->empty()) state.SkipWithError("nothing found");
  }
}

void BM_Reorganise(benchmark::State& state) {
  Stores& s = TheStores();
  for (auto _ : state) {
    state.PauseTiming();
    Restore(s.seed, s.work);
    state.ResumeTiming();
    store::Status status = store::Reorganise(s.Context(s.work));
    if (!status.ok()) state.SkipWithError(status.Describe().c_str());
  }
}

// The seal pass of the same store, with the key derivation at its smallest
// cost: the pass itself (BM_Unlock gives the derivation).
void BM_Seal(benchmark::State& state) {
  Stores& s = TheStores();
  for (auto _ : state) {
    state.PauseTiming();
    Restore(s.seed, s.work);
    store::StoreContext context = s.Context(s.work);
    state.ResumeTiming();
    store::Status status =
        store::SealJournal(context, kPassword, store::FastKeyDerivationLimits());
    if (!status.ok()) state.SkipWithError(status.Describe().c_str());
  }
}

// The password change of the sealed 30-year journal: at the limits a new
// key file gets (/1), and with the derivation at its smallest cost (/0),
// which leaves the key file's replacement.
void BM_SealedPasswordChange(benchmark::State& state) {
  Stores& s = TheStores();
  const store::StoreContext context = s.Context(s.sealed);
  const store::KeyDerivationLimits limits =
      state.range(0) ? store::DefaultKeyDerivationLimits() : store::FastKeyDerivationLimits();
  for (auto _ : state) {
    store::Status status = store::ChangeSealedPassword(context, kPassword, limits);
    if (!status.ok()) state.SkipWithError(status.Describe().c_str());
  }
}

BENCHMARK(BM_Unlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDay)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindTermInYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reorganise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Seal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SealedPasswordChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the ratios of the sealed form to the seed form after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("Opening a day, sealed / seed form (goal <= 1.2)", "BM_OpenDay/1", "BM_OpenDay/0");
    Ratio("Year search, sealed / seed form (goal <= 1.2)", "BM_FindTermInYear/1",
          "BM_FindTermInYear/0");
    Ratio("Seal pass / reorganisation (goal <= 1.5)", "BM_Seal", "BM_Reorganise");
  }

 private:
  void Ratio(const char* what, const std::string& pass, const std::string& peer) {
    auto find = [&](const std::string& prefix) {
      for (const auto& [name, time] : times_) {
        if (name.rfind(prefix, 0) == 0) return time;
      }
      return 0.0;
    };
    const double a = find(pass), b = find(peer);
    if (a > 0 && b > 0) std::printf("ratio  %-52s %8.2f\n", what, a / b);
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
