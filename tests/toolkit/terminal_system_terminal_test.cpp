#include "toolkit/terminal/curses_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tk {
namespace {

// Without a terminal on standard input the backend must refuse cleanly
// (the program then reports the reason) and leave the process as it was.
TEST(SystemTerminal, RefusesWhenInputIsNoTerminal) {
  int saved_input = dup(STDIN_FILENO);
  ASSERT_GE(saved_input, 0);
  int null_input = open("/dev/null", O_RDONLY);
  ASSERT_GE(null_input, 0);
  ASSERT_EQ(dup2(null_input, STDIN_FILENO), STDIN_FILENO);
  close(null_input);

  struct sigaction before;
  sigaction(SIGINT, nullptr, &before);
  std::string error;
  std::unique_ptr<Terminal> terminal = OpenSystemTerminal(&error);
  struct sigaction after;
  sigaction(SIGINT, nullptr, &after);

  dup2(saved_input, STDIN_FILENO);
  close(saved_input);
  EXPECT_EQ(terminal, nullptr);
  EXPECT_NE(error.find("terminal"), std::string::npos) << error;
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A terminal that cannot place the cursor would show a blank desktop; an
// unknown type none at all. Both count as no terminal.
TEST(SystemTerminal, OnlyATerminalTypeWithCursorAddressingCanShowTheDesktop) {
  struct Case {
    const char* type;
    bool usable;
  } cases[] = {
      {"xterm", true},     {"vt100", true},   {"tmux-256color", true}, {"dumb", false},
      {"no-such-type", false}, {"", false},   {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalTypeCanShowDesktop(c.type), c.usable) << (c.type ? c.type : "(unset)");
  }
}

}  // namespace
}  // namespace tk
