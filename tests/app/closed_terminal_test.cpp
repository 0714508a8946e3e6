// The real program, started by a real shell in a pseudo terminal, keeps
// what was typed when its terminal is closed. A closed terminal reaches it
// several times over: reads and writes fail, the shell passes its hang-up
// on to its jobs, and the kernel sends one more when the shell is gone;
// none of these may cut short the orderly end that saves the entry.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store/temp_directory.h"

namespace velmo {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kVelmo = std::string(VELMO_BUILD_DIR) + "/velmo";

// What the terminal shows, without its control sequences: enough to wait
// for a text that the program draws in one piece.
void AppendShownText(std::string_view bytes, std::string& escape, std::string& shown) {
  for (char c : bytes) {
    if (!escape.empty()) {
      escape += c;
      const unsigned char byte = static_cast<unsigned char>(c);
      const bool csi = escape.size() >= 2 && escape[1] == '[';
      const bool osc = escape.size() >= 2 && escape[1] == ']';
      if (escape.size() == 2 && !csi && !osc && c != '(' && c != ')') {
        escape.clear();  // ESC and one character
      } else if (escape.size() == 3 && (escape[1] == '(' || escape[1] == ')')) {
        escape.clear();  // character set
      } else if (csi && escape.size() > 2 && byte >= 0x40 && byte <= 0x7e) {
        escape.clear();
      } else if (osc && (c == '\a' || (escape.size() > 2 && c == '\\'))) {
        escape.clear();
      }
      continue;
    }
    if (c == '\x1b') {
      escape = "\x1b";
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x20) shown += c;
  }
}

// A process as /proc shows it: its state and when it started (which tells
// it from a later process under the same id).
struct ProcessState {
  char state = 0;  // 0: no such process
  int parent = 0;
  unsigned long long start_time = 0;
};

ProcessState StateOf(pid_t pid) {
  ProcessState process;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return process;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return process;
  std::istringstream fields(line.substr(close + 1));
  std::string skipped;
  fields >> process.state >> process.parent;
  // Fields 5 to 21, then the start time (field 22).
  for (int field = 5; field <= 21; ++field) fields >> skipped;
  fields >> process.start_time;
  return process;
}

std::string NameOf(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A zombie has ended too.
bool ProcessRunning(pid_t pid) {
  const char state = StateOf(pid).state;
  return state != 0 && state != 'Z';
}

// Whether `signal_number` waits to be handled by `pid`.
bool SignalPending(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool pending = false;
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    pending = pending || (mask >> (signal_number - 1)) & 1;
  }
  return pending;
}

// The children of `parent` named `name`.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid > 0 && StateOf(pid).parent == parent && NameOf(pid) == name) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// bash as the session leader of a pseudo terminal of 80 x 25, as a
// terminal window starts it. Everything it starts is ended (by its id)
// when the test is over, should the test have left it running.
class ShellOnAPseudoTerminal {
 public:
  ~ShellOnAPseudoTerminal() {
    if (program_ > 0 && ProcessRunning(program_) &&
        StateOf(program_).start_time == program_start_time_) {
      kill(program_, SIGKILL);
    }
    if (shell_ > 0) kill(shell_, SIGKILL);  // not reaped yet: still ours
    CloseTerminal();
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
  }

  // Starts `bash` with `arguments` (interactive with "-i").
  void Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> environment = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                            "PS1=$ ", "HISTFILE=/dev/null", "HOME=/nonexistent"};
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    std::vector<char*> argv = {const_cast<char*>("bash")};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) {
      envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    shell_ = forkpty(&master_, nullptr, nullptr, &size);
    if (shell_ == 0) {
      execvpe("bash", argv.data(), envp.data());
      _exit(127);
    }
    ASSERT_GT(shell_, 0) << "forkpty failed";
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the terminal shows until `text` is among it.
  void WaitForText(const std::string& text) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (shown_.find(text) == std::string::npos) {
      ASSERT_LT(Clock::now(), deadline) << "'" << text << "' was never shown; shown: " << shown_;
      ASSERT_TRUE(ReadFor(100)) << "the terminal ended before '" << text << "' was shown";
    }
    shown_.clear();
  }

  // The program the shell runs, once there is one.
  pid_t WaitForProgram(const std::string& name) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::vector<pid_t> children = ChildrenNamed(shell_, name);
      if (!children.empty()) {
        program_ = children.front();
        program_start_time_ = StateOf(program_).start_time;
        return program_;
      }
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "the shell did not start " << name;
        return -1;
      }
      ReadFor(20);
    }
  }

  // Until `pid` has ended, however (its parent may be gone, and whoever
  // inherits it may leave it a zombie). Keeps reading the terminal while
  // it is open, so that the program's output never blocks it.
  bool WaitUntilEnded(pid_t pid) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (ProcessRunning(pid)) {
      if (Clock::now() > deadline) return false;
      if (master_ < 0 || !ReadFor(20)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (shell_ > 0 && waitpid(shell_, nullptr, WNOHANG) == shell_) shell_ = -1;
    }
    return true;
  }

  // The shell ends at once, passing nothing on; once it is gone, the
  // kernel has sent the foreground of its terminal a hang-up.
  void KillShell() {
    ASSERT_GT(shell_, 0);
    ASSERT_EQ(kill(shell_, SIGKILL), 0);
    ASSERT_EQ(waitpid(shell_, nullptr, 0), shell_);
    shell_ = -1;
  }

  // Until the program has taken `signal_number`: two signals of a kind
  // that are pending together arrive as one.
  void WaitUntilTaken(int signal_number) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (SignalPending(program_, signal_number)) {
      ASSERT_LT(Clock::now(), deadline) << "the program never took signal " << signal_number;
      ReadFor(5);
    }
  }

  // The terminal window closed: its side of the pseudo terminal goes.
  void CloseTerminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  // Reads for up to `milliseconds`; false when the terminal has ended.
  bool ReadFor(int milliseconds) {
    pollfd watched = {master_, POLLIN, 0};
    if (poll(&watched, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    AppendShownText(std::string_view(buffer, static_cast<size_t>(n)), escape_, shown_);
    return true;
  }

  int master_ = -1;
  pid_t shell_ = -1;
  pid_t program_ = -1;
  unsigned long long program_start_time_ = 0;
  std::string escape_;
  std::string shown_;
};

// `velmo export` of the journal folder: what is stored.
std::string Exported(const std::string& journal_dir) {
  std::string command = "'" + kVelmo + "' --journal '" + journal_dir + "' export 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "(export did not start)";
  std::string out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

enum class Shell { kInteractive, kCommand };

// Where the program is when the terminal goes, and how it goes.
struct ClosedTerminalCase {
  const char* name;
  Shell shell;
  const char* keys;    // typed after the text: F8 the settings, Alt-X the quit question
  const char* opened;  // what they open, waited for
  // How the terminal goes: its window closed, or the hang-ups one by one,
  // with the terminal still there, in the order given.
  enum Ending { kWindowClosed, kShellHangUpFirst, kKernelHangUpFirst } ending;
};

void PrintTo(const ClosedTerminalCase& c, std::ostream* out) { *out << c.name; }

class ClosedTerminal : public ::testing::TestWithParam<ClosedTerminalCase> {};

TEST_P(ClosedTerminal, KeepsWhatWasTyped) {
  const ClosedTerminalCase& c = GetParam();
  store::testing::TempDirectory journal(store::testing::kOnDisk);
  const std::string command = "'" + kVelmo + "' --journal '" + journal.path() + "'";
  ShellOnAPseudoTerminal terminal;
  if (c.shell == Shell::kInteractive) {
    ASSERT_NO_FATAL_FAILURE(terminal.Start({"--norc", "--noprofile", "-i"}));
    ASSERT_NO_FATAL_FAILURE(terminal.Type(command + "\r"));
  } else {
    // Not a single command, so that bash stays its parent.
    ASSERT_NO_FATAL_FAILURE(terminal.Start({"-c", command + "; echo ended"}));
  }
  const pid_t program = terminal.WaitForProgram("velmo");
  ASSERT_GT(program, 0);
  ASSERT_NO_FATAL_FAILURE(terminal.WaitForText("Bearbeitung"));
  ASSERT_NO_FATAL_FAILURE(terminal.Type("Abendnotiz"));
  ASSERT_NO_FATAL_FAILURE(terminal.WaitForText("Abendnotiz"));
  if (*c.keys != '\0') {
    ASSERT_NO_FATAL_FAILURE(terminal.Type(c.keys));
    ASSERT_NO_FATAL_FAILURE(terminal.WaitForText(c.opened));
  }

  switch (c.ending) {
    case ClosedTerminalCase::kWindowClosed:
      terminal.CloseTerminal();
      break;
    case ClosedTerminalCase::kShellHangUpFirst:
      // The shell's hang-up (sent by a process), then the kernel's when
      // the shell, the session's leader, is gone.
      ASSERT_EQ(kill(program, SIGHUP), 0);
      ASSERT_NO_FATAL_FAILURE(terminal.WaitUntilTaken(SIGHUP));
      ASSERT_NO_FATAL_FAILURE(terminal.KillShell());
      break;
    case ClosedTerminalCase::kKernelHangUpFirst:
      ASSERT_NO_FATAL_FAILURE(terminal.KillShell());
      ASSERT_NO_FATAL_FAILURE(terminal.WaitUntilTaken(SIGHUP));
      ASSERT_EQ(kill(program, SIGHUP), 0);
      break;
  }
  ASSERT_TRUE(terminal.WaitUntilEnded(program)) << "still running a minute later";
  terminal.CloseTerminal();

  EXPECT_NE(Exported(journal.path()).find("\"text\": \"Abendnotiz\""), std::string::npos)
      << Exported(journal.path());
  // Ended in order: the settings are written at the end.
  EXPECT_TRUE(std::ifstream(journal / "VELMO.INI").good());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedTerminal,
    ::testing::Values(
        ClosedTerminalCase{"Desktop", Shell::kInteractive, "", "",
                           ClosedTerminalCase::kWindowClosed},
        ClosedTerminalCase{"SettingsDialog", Shell::kInteractive, "\x1b[19~", "Einstellungen",
                           ClosedTerminalCase::kWindowClosed},
        ClosedTerminalCase{"QuitQuestion", Shell::kInteractive, "\x1bx", "nderungen",
                           ClosedTerminalCase::kWindowClosed},
        ClosedTerminalCase{"BashDashC", Shell::kCommand, "", "", ClosedTerminalCase::kWindowClosed},
        ClosedTerminalCase{"ShellHangUpFirst", Shell::kInteractive, "", "",
                           ClosedTerminalCase::kShellHangUpFirst},
        ClosedTerminalCase{"KernelHangUpFirst", Shell::kInteractive, "", "",
                           ClosedTerminalCase::kKernelHangUpFirst}),
    [](const ::testing::TestParamInfo<ClosedTerminalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmo
