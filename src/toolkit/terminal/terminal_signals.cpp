#include "toolkit/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tk::terminal_signals {
namespace {

volatile sig_atomic_t g_interrupt = 0;
volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_restore_armed = 0;
// Set by the first request to end (a signal or the terminal lost) and never
// cleared; a later signal that insists ends the process at once.
volatile sig_atomic_t g_end_requested = 0;
// When that first request came (monotonic milliseconds); written before
// g_end_requested is set. Read and written by the handlers: lock-free.
std::atomic<long long> g_request_milliseconds{0};
static_assert(std::atomic<long long>::is_always_lock_free);

bool g_installed = false;
int g_tty_fd = -1;
int g_wake_pipe[2] = {-1, -1};
termios g_original{};
char g_restore_bytes[256];
volatile sig_atomic_t g_restore_length = 0;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kDeadlineSignals[] = {SIGALRM};

struct Remembered {
  int signal_number;
  struct sigaction previous;
};
Remembered g_remembered[sizeof kEndSignals / sizeof(int) + sizeof kCrashSignals / sizeof(int) +
                        sizeof kOtherSignals / sizeof(int) + sizeof kDeadlineSignals / sizeof(int)];
int g_remembered_count = 0;

void (*g_exit_close)(void*) = nullptr;
void* g_exit_terminal = nullptr;
bool g_exit_hook_registered = false;

void RunExitClose() {
  if (g_exit_terminal != nullptr && g_exit_close != nullptr) g_exit_close(g_exit_terminal);
}

void WakeUp() {
  int saved_errno = errno;
  char byte = 1;
  if (g_wake_pipe[1] >= 0) {
    ssize_t ignored = write(g_wake_pipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void RestoreFromHandler() {
  if (!g_restore_armed) return;
  g_restore_armed = 0;
  size_t length = static_cast<size_t>(g_restore_length);
  size_t written = 0;
  while (written < length) {
    ssize_t n = write(g_tty_fd, g_restore_bytes + written, length - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  tcsetattr(g_tty_fd, TCSANOW, &g_original);
}

const struct sigaction* PreviousAction(int signal_number) {
  for (int i = 0; i < g_remembered_count; ++i) {
    if (g_remembered[i].signal_number == signal_number) return &g_remembered[i].previous;
  }
  return nullptr;
}

// The orderly end saves and closes in well under a second; a program still
// running this long after the request is stuck and is ended the hard way.
constexpr unsigned kEndDeadlineSeconds = 4;

void EndAtOnce(int signal_number) {
  // The terminal restored, then the signal's default action.
  RestoreFromHandler();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// clock_gettime is async-signal-safe.
long long MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Async-signal-safe: called from the handlers and from the input wait.
void RequestEnd() {
  g_request_milliseconds = MonotonicMilliseconds();
  g_end_requested = 1;
  g_interrupt = 1;
  alarm(kEndDeadlineSeconds);
  WakeUp();
}

void OnEndSignal(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  if (!g_end_requested) {
    RequestEnd();
  } else if (InsistsOnEndingAtOnce(signal_number, info != nullptr ? info->si_code : SI_USER,
                                   MonotonicMilliseconds() - g_request_milliseconds)) {
    // Someone insists: whatever the program is doing, it ends now.
    EndAtOnce(signal_number);
  }
  // Otherwise part of the event that asked for the end: it runs on.
  errno = saved_errno;
}

void OnEndDeadline(int) { EndAtOnce(SIGTERM); }

void OnCrashSignal(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  RestoreFromHandler();
  // Whoever handled the signal before us (a sanitizer, say) gets it next.
  const struct sigaction* previous = PreviousAction(signal_number);
  if (previous != nullptr) {
    sigaction(signal_number, previous, nullptr);
  } else {
    signal(signal_number, SIG_DFL);
  }
  // A fault raised by the processor repeats when the handler returns; a
  // signal sent by kill() or raise() does not and is sent again.
  if (info == nullptr || info->si_code <= 0 || signal_number == SIGABRT || signal_number == SIGQUIT) {
    raise(signal_number);
  }
  errno = saved_errno;
}

void OnOtherSignal(int signal_number) {
  if (signal_number == SIGWINCH) g_resize = 1;
  if (signal_number == SIGTSTP) g_suspend = 1;
  if (signal_number == SIGCONT) g_continued = 1;
  WakeUp();
}

void Catch(int signal_number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait ends with EINTR at once
  Remembered& slot = g_remembered[g_remembered_count++];
  slot.signal_number = signal_number;
  sigaction(signal_number, &action, &slot.previous);
}

void CatchEnd(int signal_number) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // the origin tells a hang-up's echo from an insisting sender
  Remembered& slot = g_remembered[g_remembered_count++];
  slot.signal_number = signal_number;
  sigaction(signal_number, &action, &slot.previous);
}

void CatchCrash(int signal_number) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  Remembered& slot = g_remembered[g_remembered_count++];
  slot.signal_number = signal_number;
  sigaction(signal_number, &action, &slot.previous);
}

}  // namespace

bool Install(int tty_fd, const termios& original) {
  if (g_installed) return false;
  if (pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
    return false;
  }
  g_tty_fd = tty_fd;
  g_original = original;
  g_interrupt = 0;
  g_resize = 0;
  g_suspend = 0;
  g_continued = 0;
  g_restore_armed = 0;
  g_end_requested = 0;
  g_request_milliseconds = 0;
  g_remembered_count = 0;
  for (int signal_number : kEndSignals) CatchEnd(signal_number);
  for (int signal_number : kDeadlineSignals) Catch(signal_number, OnEndDeadline);
  for (int signal_number : kOtherSignals) Catch(signal_number, OnOtherSignal);
  for (int signal_number : kCrashSignals) CatchCrash(signal_number);
  g_installed = true;
  return true;
}

void Uninstall() {
  if (!g_installed) return;
  g_restore_armed = 0;
  for (int i = g_remembered_count - 1; i >= 0; --i) {
    sigaction(g_remembered[i].signal_number, &g_remembered[i].previous, nullptr);
  }
  g_remembered_count = 0;
  close(g_wake_pipe[0]);
  close(g_wake_pipe[1]);
  g_wake_pipe[0] = g_wake_pipe[1] = -1;
  g_installed = false;
}

void SetRestoreSequence(std::string_view bytes) {
  g_restore_length = 0;
  size_t length = bytes.size() < sizeof g_restore_bytes ? bytes.size() : sizeof g_restore_bytes - 1;
  std::memcpy(g_restore_bytes, bytes.data(), length);
  g_restore_length = static_cast<sig_atomic_t>(length);
}

void ArmRestore(bool armed) { g_restore_armed = armed ? 1 : 0; }

int WakeUpFd() { return g_wake_pipe[0]; }

void DrainWakeUp() {
  char buffer[64];
  while (g_wake_pipe[0] >= 0 && read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

Pending TakePending() {
  // Each flag is cleared only after it was seen set, so that a signal
  // arriving in between is kept for the next call.
  auto take = [](volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
  };
  Pending pending;
  pending.interrupt = take(g_interrupt);
  pending.resize = take(g_resize);
  pending.suspend = take(g_suspend);
  pending.continued = take(g_continued);
  return pending;
}

void StopProcess() {
  struct sigaction ours;
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t previous_mask;
  sigprocmask(SIG_UNBLOCK, &tstp, &previous_mask);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  g_continued = 0;
}

void TerminalLost() {
  if (!g_installed || g_end_requested) return;
  RequestEnd();
}

bool EndRequested() { return g_end_requested != 0; }

bool InsistsOnEndingAtOnce(int signal_number, int origin, long long milliseconds_since_request) {
  if (signal_number == SIGHUP) return false;
  if (milliseconds_since_request < kSameEventMilliseconds) return false;
  const bool from_kernel = origin > 0;
  if (from_kernel && signal_number != SIGINT) return false;
  return true;
}

void CloseAtExit(void (*close)(void* terminal), void* terminal) {
  g_exit_close = close;
  g_exit_terminal = terminal;
  if (terminal != nullptr && !g_exit_hook_registered) {
    g_exit_hook_registered = true;
    std::atexit(RunExitClose);
  }
}

void* TerminalClosedAtExit() { return g_exit_terminal; }

}  // namespace tk::terminal_signals
