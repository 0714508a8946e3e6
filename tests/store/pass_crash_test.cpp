// A pass killed at a random instant: the next start's recovery finds every
// entry whole and the password file holding the key of every enciphered one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "store/cipher_pass.h"
#include "support/file_system_without_flushes.h"
#include "support/forwarding_file_system.h"
#include "store/redo_record.h"
#include "store/password_change.h"
#include "store/reorganise.h"
#include "store/store_recovery.h"
#include "store/year_files.h"
#include "store/pass_test_support.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::ContextIn;
using testing::ExpectedEntries;
using testing::JournalDirectory;

enum class Pass { kReorganise, kPasswordChange };

// Runs the pass in a child process; returns once the child has ended, by
// itself or by SIGKILL after `delay` microseconds (negative: never killed).
// Returns whether the child was killed before it finished.
bool RunPassInChild(const std::string& directory, Pass pass, long delay) {
  return testing::KilledInChild(delay, [&] {
    StoreContext context = ContextIn(directory);
    context.use_compression = true;
    context.password = "alt";
    Status status = pass == Pass::kReorganise ? Reorganise(context) : ChangePassword(context, "neu");
    return status.ok() ? 0 : 1;
  });
}

// Whether a redo record or a temporary file of a round is left.
bool InsideARound(const std::string& directory) {
  for (const std::string& name : testing::FolderNames(directory)) {
    if (name == kRedoRecordFileName || IsTemporaryFileName(name)) return true;
  }
  return false;
}

TEST(PassCrash, KilledAtRandomInstantsTheStoreRecoversWhole) {
  JournalDirectory original{testing::kOnDisk};
  JournalDirectory work{testing::kOnDisk};
  ExpectedEntries expected = testing::BuildMixedStore(original.path(), "alt", true);
  std::mt19937 random(20261216);
  for (Pass pass : {Pass::kReorganise, Pass::kPasswordChange}) {
    const char* name = pass == Pass::kReorganise ? "reorganise" : "password change";
    // How long an undisturbed pass takes sets the range of the kill times.
    // The shortest of three, so that a slow first run does not put most
    // kill times after the pass's end.
    long duration = 0;
    for (int trial = 0; trial < 3; ++trial) {
      testing::CopyFiles(original.path(), work.path());
      auto start = std::chrono::steady_clock::now();
      ASSERT_FALSE(RunPassInChild(work.path(), pass, -1));
      long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
      duration = trial == 0 ? took : std::min(duration, took);
    }
    // Kill times are drawn until enough of them fell inside the pass, and
    // some inside a round, where the recovery has work to do; how many land
    // there depends on the machine's load, so the count of runs is bounded
    // rather than fixed.
    constexpr int kLeastRuns = 30;
    constexpr int kWantedKills = 15;
    constexpr int kMostRuns = 300;
    int killed = 0;
    int interrupted_rounds = 0;
    int runs = 0;
    for (; runs < kMostRuns &&
           (runs < kLeastRuns || killed < kWantedKills || interrupted_rounds == 0);
         ++runs) {
      testing::CopyFiles(original.path(), work.path());
      long delay = std::uniform_int_distribution<long>(0, duration)(random);
      killed += RunPassInChild(work.path(), pass, delay) ? 1 : 0;
      interrupted_rounds += InsideARound(work.path()) ? 1 : 0;
      Status recovered = testing::RecoverAsNextStart(velmo::testing::TestFiles(), work.path());
      ASSERT_TRUE(recovered.ok()) << recovered.Describe();
      testing::ExpectStoreIntact(work.path(), expected,
                                 std::string(name) + ", killed after " + std::to_string(delay) +
                                     " microseconds of " + std::to_string(duration));
      if (::testing::Test::HasFailure()) return;
    }
    // Enough kill times must fall inside the pass, or the test proves little.
    EXPECT_GE(killed, kWantedKills) << name;
    EXPECT_GT(interrupted_rounds, 0) << name;
    std::printf("%s: %d of %d killed, %d inside a round\n", name, killed, runs,
                interrupted_rounds);
  }
}

// A store of a few hundred entries, all enciphered with "alt", on the real
// disk; a child changes the password and is killed at a random instant,
// some 40 times (each from a fresh copy). The next start finishes the
// change: every entry reads with the key VELMO.BIN holds, and none is plain
// while that key is not empty.
TEST(PassCrash, KilledPasswordChangeIsFinishedByTheNextStart) {
  JournalDirectory original{testing::kOnDisk};
  JournalDirectory work{testing::kOnDisk};
  ExpectedEntries expected;
  FileSystemWithoutFlushes unflushed(velmo::testing::TestFiles());
  {
    StoreContext context = ContextIn(original.path());
    context.files = &unflushed;
    context.password = "alt";
    ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), original.path(), "alt").ok());
    int seed = 0;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 28; day += 1 + seed % 2) {
        context.use_compression = seed % 3 != 0;
        testing::Save(context, expected, Date{day, month, 1995},
                      testing::SampleText(seed, 80 + 13 * seed % 400),
                      static_cast<int8_t>(seed % 21 - 10));
        ++seed;
      }
    }
    ASSERT_GT(expected.size(), 200u);
  }
  const char* const targets[] = {"neu", "", "ganz anders!"};
  auto change_in_child = [&](const char* target, long delay) {
    pid_t child = ::fork();
    if (child == 0) {
      StoreContext context = ContextIn(work.path());
      context.files = &unflushed;
      context.password = "alt";
      ::_exit(ChangePassword(context, target).ok() ? 0 : 1);
    }
    if (delay >= 0) {
      ::usleep(static_cast<useconds_t>(delay));
      ::kill(child, SIGKILL);
    }
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    return WIFSIGNALED(wait_status);
  };

  testing::CopyFiles(original.path(), work.path());
  auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(change_in_child("neu", -1));
  const long duration = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
  std::mt19937 random(17122026);
  int killed = 0;
  int left_waiting = 0;
  int runs = 0;
  // Some forty kills, half of them at least inside the change and some
  // while it waits to be finished; under load more kill times fall after
  // the change's end, so the count of runs is bounded rather than fixed.
  constexpr int kLeastRuns = 40;
  constexpr int kWantedKills = 20;
  constexpr int kMostRuns = 200;
  for (; runs < kMostRuns && (runs < kLeastRuns || killed < kWantedKills || left_waiting == 0);
       ++runs) {
    const char* target = targets[runs % 3];
    testing::CopyFiles(original.path(), work.path());
    long delay = std::uniform_int_distribution<long>(0, duration)(random);
    killed += change_in_child(target, delay) ? 1 : 0;
    left_waiting += testing::PathExists(work / kPasswordChangeFileName) ? 1 : 0;

    Status finished = testing::RecoverAsNextStart(unflushed, work.path());
    ASSERT_TRUE(finished.ok()) << finished.Describe();
    const std::string trace = std::string("to \"") + target + "\", killed after " +
                              std::to_string(delay) + " of " + std::to_string(duration) + " us";
    testing::ExpectStoreIntact(work.path(), expected, trace);
    Result<std::string> key = ReadPasswordFile(velmo::testing::TestFiles(), work.path());
    ASSERT_TRUE(key.ok());
    EXPECT_TRUE(*key == "alt" || *key == target) << trace;
    if (*key == target) {
      Result<std::vector<IndexRecord>> records =
          ReadYearIndex(velmo::testing::TestFiles(), IndexFileName(work.path(), 1995));
      ASSERT_TRUE(records.ok());
      for (const IndexRecord& record : *records) {
        if (record.length > 0) {
          EXPECT_EQ(record.enciphered, key->empty() ? 0 : 1) << trace;
        }
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
  // The kills must fall inside the change, and some while it waits to be
  // finished, or the test proves little.
  EXPECT_GE(killed, kWantedKills);
  EXPECT_GT(left_waiting, 0);
  std::printf("password change of %zu entries: %d runs, %d killed, %d left waiting\n",
              expected.size(), runs, killed, left_waiting);
}

}  // namespace
}  // namespace velmo::store
