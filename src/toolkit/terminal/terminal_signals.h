// The signal side of the real terminal: SIGINT, SIGTERM and SIGHUP, window
// changes, Ctrl-Z and continuing become flags that the input wait reports
// (SIGALRM is the deadline of an end that was asked for);
// crash signals put the terminal back as the shell had it before the process
// dies. The handlers only set flags, write to a wake-up pipe and, for
// crashes, write a prepared byte string and call tcsetattr: all
// async-signal-safe.
//
// This is the program's one place of process-wide state (terminal_signals.cpp):
// a signal handler and an exit hook take no argument, so what they must reach
// (the flags, the wake-up pipe, the settings to restore, the open terminal)
// lives here and nowhere else. Everything else belongs to an object that is
// passed where it is needed.
#pragma once

#include <termios.h>

#include <string_view>

namespace tk::terminal_signals {

// What arrived since the last TakePending().
struct Pending {
  bool interrupt = false;  // SIGINT, SIGTERM or SIGHUP
  bool resize = false;     // SIGWINCH
  bool suspend = false;    // SIGTSTP (Ctrl-Z)
  bool continued = false;  // SIGCONT: someone else stopped and resumed us
};

// Installs the handlers (remembering the ones in place) for the terminal on
// `tty_fd` whose original settings are `original`. Must come before the
// curses screen is set up, so that curses keeps its own handlers out.
// False if they are installed already or the wake-up pipe cannot be made.
bool Install(int tty_fd, const termios& original);
// Puts the remembered handlers back.
void Uninstall();

// The bytes a crash writes to the terminal before restoring its settings
// (leave the alternate screen, mouse and keypad modes off, cursor on); at
// most 255 bytes are kept.
void SetRestoreSequence(std::string_view bytes);
// Whether a crash should restore the terminal at all (not while the
// terminal is handed back to the shell by a suspend).
void ArmRestore(bool armed);

// Readable whenever a handler ran; DrainWakeUp() empties it.
int WakeUpFd();
void DrainWakeUp();
Pending TakePending();

// Ctrl-Z: stop the process the way the shell expects (default action of
// SIGTSTP) and return once it continues.
void StopProcess();

// A read or write on the terminal failed for good (EIO, EBADF, a hang-up):
// counts as the first SIGHUP. Once the end is requested, by this or by
// SIGINT, SIGTERM or SIGHUP, a deadline of a few seconds ends the process
// (terminal restored, the signal's default action) whatever the program is
// doing then, and so does a further end signal that insists (below).
void TerminalLost();
bool EndRequested();

// Whether an end signal that arrives while an end is under way insists on
// ending at once. One event often brings several: a closed terminal reaches
// the program as a failed read, as the SIGHUP its shell passes on to its
// jobs and as the SIGHUP the kernel sends when the shell is gone, a fraction
// of a millisecond apart, and either may come first. None of them may cut
// the orderly end short, which saves what was typed; only a second request
// made on purpose does. So a further signal does not insist when it
//   - is SIGHUP: every hang-up belongs to the terminal's going, whoever
//     passes it on;
//   - comes less than kSameEventMilliseconds after the first request;
//   - comes from the kernel (`origin`, the signal's si_code, is positive)
//     and is not SIGINT: SIGINT from the kernel is Ctrl-C typed at the
//     keyboard, by a person.
// Sent by a process (kill, raise; si_code zero or negative), or typed,
// later than that, it insists. Plain arithmetic: called by the handler.
inline constexpr long long kSameEventMilliseconds = 1000;
bool InsistsOnEndingAtOnce(int signal_number, int origin, long long milliseconds_since_request);

// The terminal that exit() must close, so that a library ending the process
// does not leave the terminal raw: `close(terminal)` runs at exit while one
// is registered. Register nullptr when it is closed.
void CloseAtExit(void (*close)(void* terminal), void* terminal);
// The terminal registered now, or nullptr.
void* TerminalClosedAtExit();

}  // namespace tk::terminal_signals
