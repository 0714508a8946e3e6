// The commands wait while the interactive program runs a pass over the
// store (it holds the pass lock for the length of the pass, the commands
// take it shared), and never wait for the program lock itself.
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
#include "support/test_environment.h"

namespace velmo::cli {
namespace {

using testing::CommandOutcome;
using testing::SeededJournal;

// Whether some process waits for a lock on the file with this inode.
bool SomeoneWaitsForLock(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string suffix = ":";
  suffix += std::to_string(inode);
  suffix += ' ';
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

    // The program in the middle of a pass: both its locks held, a redo
    // record written.
    store::Result<store::JournalLock> program = store::JournalLock::Acquire(velmo::testing::TestFiles(), journal.path());
    ASSERT_TRUE(program.ok()) << program.status().Describe();
    std::optional<store::Result<store::PassLock>> pass(store::PassLock::Begin(velmo::testing::TestFiles(), journal.path()));
    ASSERT_TRUE(pass->ok()) << pass->status().Describe();
    testing::WriteFileBytes(journal / store::kRedoRecordFileName, "x");
    struct stat info {};
    ASSERT_EQ(::stat((journal / store::kLockFileName).c_str(), &info), 0);

    ParsedCommandLine parsed = ParseCommandLine({name});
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
    store::testing::RemoveFile(journal / store::kRedoRecordFileName);
    pass.reset();
    CommandOutcome outcome = running.get();
    EXPECT_EQ(outcome.code, kExitDone) << outcome.out << outcome.err;
  }
}

TEST(PassWaitTest, AHeldProgramLockDoesNotStopTheCommands) {
  SeededJournal journal;
  journal.Save({1, 3, 1996}, "Erster Tag", 1, false, false);
  // The running program holds its lock for its lifetime; no pass runs.
  store::Result<store::JournalLock> program = store::JournalLock::Acquire(velmo::testing::TestFiles(), journal.path());
  ASSERT_TRUE(program.ok()) << program.status().Describe();
  const auto before = testing::FolderState(journal.path());
  CommandOutcome outcome =
      journal.Run([](const CommandEnvironment& e) { return RunCheck(e); });
  EXPECT_EQ(outcome.code, kExitDone) << outcome.out;
  EXPECT_EQ(testing::FolderState(journal.path()), before);
}

}  // namespace
}  // namespace velmo::cli
