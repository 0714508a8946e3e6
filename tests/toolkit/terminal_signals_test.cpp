// The end requests of the real terminal, tried in a child process: what
// the handlers do there is ending processes.
#include "toolkit/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace tk {
namespace {

constexpr int kChildSurvived = 42;
constexpr int kChildSetUpFailed = 43;

// Runs `body` in a child with the handlers installed (on /dev/null, so no
// terminal is touched) and returns its wait status. A child that is not
// done after a minute is killed, so a regression cannot hang the tests.
template <typename Body>
int StatusOfChild(Body body) {
  pid_t child = fork();
  if (child == 0) {
    int quiet = open("/dev/null", O_RDWR);
    termios settings{};
    if (quiet < 0 || !terminal_signals::Install(quiet, settings)) _exit(kChildSetUpFailed);
    body();
    _exit(kChildSurvived);
  }
  int status = 0;
  for (int tries = 0; tries < 600; ++tries) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  ADD_FAILURE() << "the child did not end";
  return status;
}

TEST(TerminalSignals, ASecondEndSignalEndsTheProcessEvenAfterTheFirstWasTaken) {
  struct Case {
    const char* name;
    void (*first)();
    int second;
  } cases[] = {
      {"SIGTERM, SIGTERM", [] { raise(SIGTERM); }, SIGTERM},
      {"SIGHUP, SIGTERM", [] { raise(SIGHUP); }, SIGTERM},
      {"SIGINT, SIGHUP", [] { raise(SIGINT); }, SIGHUP},
      {"terminal lost, SIGHUP", [] { terminal_signals::TerminalLost(); }, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = StatusOfChild([&] {
      c.first();
      // The program took the request and is busy ending (or stuck).
      if (!terminal_signals::TakePending().interrupt) _exit(kChildSetUpFailed);
      if (!terminal_signals::EndRequested()) _exit(kChildSetUpFailed);
      raise(c.second);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.second);
  }
}

TEST(TerminalSignals, AProgramThatDoesNotEndAfterTheRequestIsEndedAfterADeadline) {
  int status = StatusOfChild([] {
    terminal_signals::TerminalLost();
    // Stuck: neither input nor an end.
    for (;;) pause();
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace tk
