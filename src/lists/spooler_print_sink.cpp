/*
 * Sends print output through a pipe to a spooler process spawned on the first Write; Finish closes
 * the pipe, waits for the child and reports how it ended. Start connects the pipe's read end to
 * the child's standard input and sends the child's output to /dev/null. While the child runs, this
 * process ignores SIGPIPE, and Finish restores the saved action. A failed start is remembered, so
 * later writes fail without trying again.
 */
#include "lists/spooler_print_sink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace velmo::lists {

SpoolerPrintSink::SpoolerPrintSink(std::string program) : program_(std::move(program)) {}

SpoolerPrintSink::~SpoolerPrintSink() { (void)Finish(); }

store::Status SpoolerPrintSink::Start() {
  int ends[2];
  // O_CLOEXEC keeps the write end out of the child; if the child held it, its input would never
  // reach end of file.
  if (::pipe2(ends, O_CLOEXEC) != 0) return store::Status::Error("pipe", program_, errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // The spooler's own talk ("request id is ...") would write over the
  // screen.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Ignored signals stay ignored across exec, so the child gets SIGPIPE back at its default and
  // starts with an empty signal mask.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  char* argv[] = {program_.data(), nullptr};
  pid_t child = -1;
  int error = posix_spawnp(&child, program_.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  // The read end is closed in both cases; on failure the write end is closed too, leaving no
  // descriptor open.
  if (error != 0) {
    ::close(ends[1]);
    start_failed_ = true;
    return store::Status::Error("start", program_, error);
  }
  child_ = child;
  input_ = ends[1];
  // A spooler that ends early must turn our writes into an error, not end
  // the program with SIGPIPE.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous_pipe_action_);
  return store::Status::Ok();
}

store::Status SpoolerPrintSink::Write(std::string_view bytes) {
  // Every write after a failed start reports ENOENT, whatever the spawn error was.
  if (start_failed_) return store::Status::Error("start", program_, ENOENT);
  if (child_ < 0) {
    store::Status started = Start();
    if (!started.ok()) return started;
  }
  // write may take only part of the bytes, so the loop goes on until all are sent; EINTR retries
  // the same piece.
  while (!bytes.empty()) {
    ssize_t written = ::write(input_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return store::Status::Error("write", program_, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return store::Status::Ok();
}

store::Status SpoolerPrintSink::Finish() {
  // No byte was ever written, so no child exists and there is no job to finish.
  if (child_ < 0) return store::Status::Ok();
  ::close(input_);
  input_ = -1;
  int wait_status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child_, &wait_status, 0);
  } while (waited < 0 && errno == EINTR);
  int wait_error = waited < 0 ? errno : 0;
  child_ = -1;
  // Restored only after the child is reaped, so writes up to the end cannot raise SIGPIPE.
  sigaction(SIGPIPE, &previous_pipe_action_, nullptr);
  if (wait_error != 0) return store::Status::Error("wait", program_, wait_error);
  // A child killed by a signal also counts as a failed job.
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
    // The spooler refused the job; it says why only on its own output.
    return store::Status::Error("print", program_, EIO);
  }
  return store::Status::Ok();
}

}  // namespace velmo::lists
