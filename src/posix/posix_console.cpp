// The console side of the POSIX environment: a line read without echo.
#include "posix/posix_environment.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace velmo::store {
namespace {

struct termios g_saved_mode;
volatile sig_atomic_t g_echo_off = 0;

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreEchoAndDie(int signal_number) {
  if (g_echo_off) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_mode);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// One line from standard input, read byte by byte so that nothing behind it
// is taken from the input.
std::optional<std::string> ReadLine() {
  std::string line;
  bool any = false;
  for (;;) {
    char byte;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    any = true;
    if (byte == '\n') break;
    line += byte;
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void WriteToError(std::string_view text_view) {
  const char* text = text_view.data();
  size_t left = text_view.size();
  while (left > 0) {
    ssize_t written = ::write(STDERR_FILENO, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

std::optional<std::string> PosixEnvironment::ReadHiddenLine(std::string_view prompt) {
  if (!::isatty(STDIN_FILENO)) return ReadLine();

  WriteToError(prompt);
  struct sigaction previous[std::size(kRestoringSignals)];
  bool echo_off = false;
  const bool is_terminal = ::tcgetattr(STDIN_FILENO, &g_saved_mode) == 0;
  if (is_terminal) {
    struct sigaction restore {};
    restore.sa_handler = RestoreEchoAndDie;
    sigemptyset(&restore.sa_mask);
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i) {
      ::sigaction(kRestoringSignals[i], &restore, &previous[i]);
    }
    struct termios quiet = g_saved_mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    g_echo_off = 1;
    echo_off = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    if (!echo_off) g_echo_off = 0;
  }
  std::optional<std::string> line = ReadLine();
  if (echo_off) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_mode);
    g_echo_off = 0;
  }
  if (is_terminal) {
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i) {
      ::sigaction(kRestoringSignals[i], &previous[i], nullptr);
    }
  }
  // Enter ended the prompt's line (ECHONL echoes it with the echo off);
  // an end of input did not.
  if (!line) WriteToError("\n");
  return line;
}

}  // namespace velmo::store
