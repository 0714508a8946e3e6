// The end requests of the real terminal, tried in child processes: what
// the handlers do there is ending processes.
#include "toolkit/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tk {
namespace {

constexpr int kChildSurvived = 42;
constexpr int kChildSetUpFailed = 43;

struct ChildCase {
  const char* name;
  std::function<void()> body;
};

// Runs each body in a child of its own, all at once, with the handlers
// installed (on /dev/null, so no terminal is touched), and returns their
// wait statuses. A child that returns from its body exits with
// kChildSurvived. A child that is not done after a minute is killed, so a
// regression cannot hang the tests.
std::vector<int> StatusesOfChildren(const std::vector<ChildCase>& cases) {
  std::vector<pid_t> children;
  for (const ChildCase& c : cases) {
    pid_t child = fork();
    if (child == 0) {
      int quiet = open("/dev/null", O_RDWR);
      termios settings{};
      if (quiet < 0 || !terminal_signals::Install(quiet, settings)) _exit(kChildSetUpFailed);
      c.body();
      _exit(kChildSurvived);
    }
    if (child < 0) ADD_FAILURE() << c.name << ": fork failed";
    children.push_back(child);
  }
  std::vector<int> statuses(children.size(), 0);
  std::vector<bool> done(children.size(), false);
  for (int tries = 0; tries < 600; ++tries) {
    bool all_done = true;
    for (size_t i = 0; i < children.size(); ++i) {
      if (!done[i]) {
        done[i] = children[i] < 0 || waitpid(children[i], &statuses[i], WNOHANG) == children[i];
      }
      all_done = all_done && done[i];
    }
    if (all_done) return statuses;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (size_t i = 0; i < children.size(); ++i) {
    if (done[i]) continue;
    kill(children[i], SIGKILL);
    waitpid(children[i], &statuses[i], 0);
    ADD_FAILURE() << cases[i].name << ": the child did not end";
  }
  return statuses;
}

// The request taken as the program takes it: it is ending now (or stuck).
void TakeTheRequest() {
  if (!terminal_signals::TakePending().interrupt) _exit(kChildSetUpFailed);
  if (!terminal_signals::EndRequested()) _exit(kChildSetUpFailed);
}

// Past the window in which further signals count as the same event.
void WaitPastTheSameEvent() {
  std::this_thread::sleep_for(
      std::chrono::milliseconds(terminal_signals::kSameEventMilliseconds + 200));
}

// A terminal of the child's own, in whose foreground it runs, so that the
// kernel can send it signals as it does for Ctrl-C or a hang-up. Returns
// the master side.
int TakeATerminalOfItsOwn() {
  if (setsid() < 0) _exit(kChildSetUpFailed);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(kChildSetUpFailed);
  const char* name = ptsname(master);
  int terminal = name != nullptr ? open(name, O_RDWR) : -1;
  if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(kChildSetUpFailed);
  return master;
}

// Ctrl-C typed at the terminal: the kernel sends SIGINT to its foreground
// (si_code SI_KERNEL) as the typed byte is taken in, a moment later. The
// child waits for what comes of it.
void TypeCtrlCAndWait(int master) {
  if (write(master, "\x03", 1) != 1) _exit(kChildSetUpFailed);
  for (;;) pause();
}

// The terminal closed: the kernel hangs it up and sends SIGHUP (si_code
// SI_KERNEL) to the child, which leads its session.
void HangUp(int master) { close(master); }

TEST(TerminalSignals, OnlyALaterDeliberateSignalInsistsOnEndingAtOnce) {
  struct Case {
    const char* name;
    int signal_number;
    int origin;
    long long milliseconds;
    bool insists;
  } cases[] = {
      {"kill -TERM later", SIGTERM, SI_USER, 1500, true},
      {"raise at the end of the window", SIGTERM, SI_TKILL, 1000, true},
      {"sigqueue later", SIGINT, SI_QUEUE, 1200, true},
      {"Ctrl-C typed again later", SIGINT, SI_KERNEL, 2000, true},
      {"kill -TERM just inside the window", SIGTERM, SI_USER, 999, false},
      {"kill -TERM with the first", SIGTERM, SI_USER, 0, false},
      {"Ctrl-C typed twice at once", SIGINT, SI_KERNEL, 300, false},
      {"SIGTERM from the kernel later", SIGTERM, SI_KERNEL, 2000, false},
      {"the shell's hang-up", SIGHUP, SI_USER, 0, false},
      {"the kernel's hang-up", SIGHUP, SI_KERNEL, 0, false},
      {"a hang-up passed on late", SIGHUP, SI_USER, 5000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_signals::InsistsOnEndingAtOnce(c.signal_number, c.origin, c.milliseconds),
              c.insists)
        << c.name;
  }
}

TEST(TerminalSignals, ALaterDeliberateSecondSignalEndsTheProcessAtOnce) {
  struct Case {
    const char* name;
    std::function<void()> first;
    int second;
    bool typed;  // the second is Ctrl-C typed at the terminal
  };
  const std::vector<Case> cases = {
      {"SIGTERM, SIGTERM", [] { raise(SIGTERM); }, SIGTERM, false},
      {"SIGHUP, SIGTERM", [] { raise(SIGHUP); }, SIGTERM, false},
      {"SIGINT, SIGINT", [] { raise(SIGINT); }, SIGINT, false},
      {"terminal lost, SIGTERM", [] { terminal_signals::TerminalLost(); }, SIGTERM, false},
      {"SIGTERM, Ctrl-C typed", [] { raise(SIGTERM); }, SIGINT, true},
  };
  std::vector<ChildCase> children;
  for (const Case& c : cases) {
    children.push_back({c.name, [&c] {
                          int master = c.typed ? TakeATerminalOfItsOwn() : -1;
                          c.first();
                          TakeTheRequest();
                          WaitPastTheSameEvent();
                          if (c.typed) TypeCtrlCAndWait(master);
                          raise(c.second);
                        }});
  }
  std::vector<int> statuses = StatusesOfChildren(children);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(WIFSIGNALED(statuses[i])) << "exit code " << WEXITSTATUS(statuses[i]);
    // Not SIGTERM of the deadline for a typed Ctrl-C: it ended at once.
    EXPECT_EQ(WTERMSIG(statuses[i]), cases[i].second);
  }
}

// A closed terminal brings its end request several times over, in either
// order: a failed read, the shell's SIGHUP (sent by a process), the
// kernel's SIGHUP. The program must be left to save and end in order.
TEST(TerminalSignals, SignalsOfTheEventThatAskedForTheEndLetTheProgramEndInOrder) {
  const std::vector<ChildCase> cases = {
      {"SIGHUP from the shell, then the kernel's hang-up",
       [] {
         int master = TakeATerminalOfItsOwn();
         raise(SIGHUP);
         TakeTheRequest();
         HangUp(master);
       }},
      {"the kernel's hang-up, then SIGHUP from the shell",
       [] {
         int master = TakeATerminalOfItsOwn();
         HangUp(master);
         TakeTheRequest();
         raise(SIGHUP);
       }},
      {"terminal lost, then SIGHUP",
       [] {
         terminal_signals::TerminalLost();
         TakeTheRequest();
         raise(SIGHUP);
       }},
      {"SIGHUP, then SIGTERM at once",
       [] {
         raise(SIGHUP);
         TakeTheRequest();
         raise(SIGTERM);
       }},
      {"SIGTERM, then a hang-up passed on late",
       [] {
         raise(SIGTERM);
         TakeTheRequest();
         WaitPastTheSameEvent();
         raise(SIGHUP);
       }},
  };
  std::vector<int> statuses = StatusesOfChildren(cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(WIFEXITED(statuses[i])) << "ended by signal " << WTERMSIG(statuses[i]);
    EXPECT_EQ(WEXITSTATUS(statuses[i]), kChildSurvived);
  }
}

TEST(TerminalSignals, AProgramThatDoesNotEndAfterTheRequestIsEndedAfterADeadline) {
  std::vector<int> statuses = StatusesOfChildren({{"stuck", [] {
                                                     terminal_signals::TerminalLost();
                                                     // Stuck: neither input nor an end.
                                                     for (;;) pause();
                                                   }}});
  ASSERT_TRUE(WIFSIGNALED(statuses[0])) << "exit code " << WEXITSTATUS(statuses[0]);
  EXPECT_EQ(WTERMSIG(statuses[0]), SIGTERM);
}

}  // namespace
}  // namespace tk
