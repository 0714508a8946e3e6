// The start-up of the journal against a bare curses program in the same
// run: each iteration starts the program on a pseudo terminal of 80 x 25
// and stops the clock when its first complete screen has come (the
// journal: today's entry window, ready for typing, and the status line; the
// peer, which fills the whole screen as a desktop does: its menu line and
// the last cell of its status line). The journal starts on a folder of the
// usual files on disk (VELMO.INI as the program writes it, VELMO.BIN, an
// entry of today), so that whatever it writes at start-up pays for the disk.
//
// Before the timed runs each program runs once under strace (when it is
// there): the counters `writes` and `bytes` are its write() calls to the
// terminal and what they sent, from the start to the end the quit keys
// bring (both programs' endwin included).
//
// VELMO_STARTUP_PROGRAM names another journal program to measure beside the
// built one (an older build, for a before-and-after in one run).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/calendar.h"
#include "store/journal_store.h"
#include "store/password_file.h"
#include "posix/posix_environment.h"
#include "store/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace velmo;

struct Started {
  pid_t pid = -1;
  int terminal = -1;
};

Started StartOnTerminal(const std::vector<std::string>& arguments) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  Started started;
  started.pid = forkpty(&started.terminal, nullptr, nullptr, &size);
  if (started.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return started;
}

// Reads the terminal until every marker came; false on end or after 10 s.
bool ReadUntil(int terminal, const std::vector<std::string>& markers, std::string& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[4096];
  auto all_seen = [&] {
    for (const std::string& marker : markers) {
      if (seen.find(marker) == std::string::npos) return false;
    }
    return true;
  };
  while (!all_seen()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

// Sends the keys that end the program and waits for it, reading what it
// still writes so that it never blocks on a full terminal.
void Finish(const Started& started, const std::string& keys) {
  (void)!write(started.terminal, keys.data(), keys.size());
  char buffer[4096];
  while (read(started.terminal, buffer, sizeof buffer) > 0) {
  }
  int status = 0;
  waitpid(started.pid, &status, 0);
  close(started.terminal);
}

struct WriteCount {
  double writes = -1;
  double bytes = -1;
};

// One run under strace: the write() calls to the terminal (standard output
// and error) from start to end. Nothing (-1) without strace.
WriteCount CountWrites(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& markers, const std::string& quit_keys) {
  WriteCount count;
  if (access("/usr/bin/strace", X_OK) != 0) return count;
  const std::string log = (fs::temp_directory_path() /
                           ("velmo_startup_writes_" + std::to_string(getpid()))).string();
  std::vector<std::string> traced = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=write",
                                     "-e", "signal=none", "-o", log};
  traced.insert(traced.end(), arguments.begin(), arguments.end());
  Started started = StartOnTerminal(traced);
  std::string seen;
  const bool shown = ReadUntil(started.terminal, markers, seen);
  if (!shown) kill(started.pid, SIGKILL);
  Finish(started, shown ? quit_keys : "");
  std::ifstream lines(log);
  static const std::regex kWrite(R"(write\(([12]),.*\)\s+=\s+(\d+))");
  std::string line;
  count.writes = count.bytes = 0;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, kWrite)) continue;
    count.writes += 1;
    count.bytes += std::stod(match[2].str());
  }
  fs::remove(log);
  return count;
}

void MeasureStartUp(benchmark::State& state, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& markers, const std::string& quit_keys) {
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    Started started = StartOnTerminal(arguments);
    std::string seen;
    const bool shown = ReadUntil(started.terminal, markers, seen);
    const auto end = std::chrono::steady_clock::now();
    if (!shown) {
      kill(started.pid, SIGKILL);
      Finish(started, "");
      state.SkipWithError(("no first screen from " + arguments[0]).c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    Finish(started, quit_keys);
  }
  static std::map<std::string, WriteCount> counted;
  auto [known, fresh] = counted.emplace(arguments[0], WriteCount{});
  if (fresh) known->second = CountWrites(arguments, markers, quit_keys);
  state.counters["writes"] = known->second.writes;
  state.counters["bytes"] = known->second.bytes;
}

std::string JournalFolder() {
  static const std::string folder = [] {
    fs::path dir = fs::current_path() / "startup_bench_journal";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = dir.string() + "/";
    // Today by the real clock: the journal the program opens shows it.
    static store::PosixEnvironment environment;
    store::FileSystem& files = environment.files();
    if (!store::WritePasswordFile(files, path, "").ok() ||
        !store::StoreSettings(files, path, store::Settings()).ok()) {
      std::abort();
    }
    store::StoreContext context;
    context.journal_dir = path;
    context.files = &files;
    const store::Date today = store::TodayIn(environment);
    context.today = store::DayNumberOf(today);
    store::EntryRecord entry;
    entry.date = today;
    entry.text = "Ein Eintrag von heute, damit das Fenster etwas zu zeigen hat.";
    if (!store::SaveEntry(context, entry).ok()) std::abort();
    return path;
  }();
  return folder;
}

void BM_StartUpJournal(benchmark::State& state, std::string program) {
  MeasureStartUp(state, {program, "--journal=" + JournalFolder()},
                 {"Letzte Bearbeitung", "Alle speichern"}, "\x1bx");
}

void BM_StartUpBareCurses(benchmark::State& state) {
  MeasureStartUp(state, {VELMO_PEER_PROGRAM}, {"BEREIT", "ENDE"}, "q");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_StartUpBareCurses", BM_StartUpBareCurses)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(40);
  benchmark::RegisterBenchmark("BM_StartUpJournal", BM_StartUpJournal, std::string(VELMO_PROGRAM))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(40);
  if (const char* other = std::getenv("VELMO_STARTUP_PROGRAM")) {
    benchmark::RegisterBenchmark("BM_StartUpJournal/other", BM_StartUpJournal, std::string(other))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
