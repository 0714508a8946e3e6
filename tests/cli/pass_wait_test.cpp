// The commands wait while the interactive program runs a pass over the
// store: the program holds a write lock on byte 1 of VELMO.LCK for the
// length of the pass, and the commands take it shared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "store/journal_lock.h"
#include "cli_test_support.h"
#include "store/redo_record.h"

namespace velmo::cli {
namespace {

using testing::CommandOutcome;
using testing::SeededJournal;

// Whether some process waits for a lock on the file with this inode.
bool SomeoneWaitsForLock(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string suffix = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(suffix) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(PassWaitTest, CommandsWaitWhileAPassRunsAndThenSeeItsEnd) {
  const char* const commands[] = {"export", "check", "stats"};
  for (const char* name : commands) {
    SCOPED_TRACE(name);
    SeededJournal journal;
    journal.Save({1, 3, 1996}, "Erster Tag", 1, false, false);

    // The program in the middle of a pass: lock held, redo record written.
    const std::string lock_name = journal / store::kLockFileName;
    int program = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(program, 0);
    struct flock pass {};
    pass.l_type = F_WRLCK;
    pass.l_whence = SEEK_SET;
    pass.l_start = 1;
    pass.l_len = 1;
    ASSERT_EQ(::fcntl(program, F_OFD_SETLK, &pass), 0);
    testing::WriteFileBytes(journal / store::kRedoRecordFileName, "x");
    struct stat info {};
    ASSERT_EQ(::stat(lock_name.c_str(), &info), 0);

    ParsedCommandLine parsed = ParseCommandLine({name}, store::DefaultFileSystem());
    ASSERT_TRUE(parsed.ok);
    std::future<CommandOutcome> running = std::async(std::launch::async, [&] {
      return journal.Run([&](const CommandEnvironment& e) {
        switch (parsed.line.command) {
          case Command::kExport: return RunExport(parsed.line, e);
          case Command::kCheck: return RunCheck(e);
          default: return RunStats(parsed.line, e);
        }
      });
    });

    // Polls until the command blocks on the lock (or ends without waiting).
    bool waited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (SomeoneWaitsForLock(info.st_ino)) {
        waited = true;
        break;
      }
      if (running.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) break;
    }
    EXPECT_TRUE(waited) << "the command did not wait for the pass";

    // The pass ends: its files are gone, the lock is released.
    std::filesystem::remove(journal / store::kRedoRecordFileName);
    ::close(program);
    CommandOutcome outcome = running.get();
    EXPECT_EQ(outcome.code, kExitDone) << outcome.out << outcome.err;
  }
}

TEST(PassWaitTest, AHeldProgramLockDoesNotStopTheCommands) {
  SeededJournal journal;
  journal.Save({1, 3, 1996}, "Erster Tag", 1, false, false);
  // The running program holds byte 0 for its lifetime; no pass runs.
  const std::string lock_name = journal / store::kLockFileName;
  int program = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(program, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 1;
  ASSERT_EQ(::fcntl(program, F_OFD_SETLK, &whole), 0);
  const auto before = testing::FolderState(journal.path());
  CommandOutcome outcome =
      journal.Run([](const CommandEnvironment& e) { return RunCheck(e); });
  EXPECT_EQ(outcome.code, kExitDone) << outcome.out;
  EXPECT_EQ(testing::FolderState(journal.path()), before);
  ::close(program);
}

}  // namespace
}  // namespace velmo::cli
