// A pass killed at a random instant: the next start's recovery finds every
// entry whole and the password file holding the key of every enciphered one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "store/cipher_pass.h"
#include "store/redo_record.h"
#include "store/password_change.h"
#include "store/reorganise.h"
#include "store/store_recovery.h"
#include "store/pass_test_support.h"

namespace velmo::store {
namespace {

using testing::ContextIn;
using testing::ExpectedEntries;
using testing::ProgramDirectory;

enum class Pass { kReorganise, kPasswordChange };

// Runs the pass in a child process; returns once the child has ended, by
// itself or by SIGKILL after `delay` microseconds (negative: never killed).
// Returns whether the child was killed before it finished.
bool RunPassInChild(const std::string& directory, Pass pass, long delay) {
  pid_t child = ::fork();
  if (child == 0) {
    StoreContext context = ContextIn(directory);
    context.use_compression = true;
    context.password = "alt";
    Status status = pass == Pass::kReorganise ? Reorganise(context) : ChangePassword(context, "neu");
    ::_exit(status.ok() ? 0 : 1);
  }
  EXPECT_GT(child, 0);
  if (delay >= 0) {
    ::usleep(static_cast<useconds_t>(delay));
    ::kill(child, SIGKILL);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  if (WIFSIGNALED(wait_status)) return true;
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  return false;
}

// Whether a redo record or a temporary file of a round is left.
bool InsideARound(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name == kRedoRecordFileName || IsTemporaryFileName(name)) return true;
  }
  return false;
}

TEST(PassCrash, KilledAtRandomInstantsTheStoreRecoversWhole) {
  ProgramDirectory original;
  ProgramDirectory work;
  ExpectedEntries expected = testing::BuildMixedStore(original.path(), "alt", true);
  std::mt19937 random(20261216);
  for (Pass pass : {Pass::kReorganise, Pass::kPasswordChange}) {
    const char* name = pass == Pass::kReorganise ? "reorganise" : "password change";
    // How long an undisturbed pass takes sets the range of the kill times.
    testing::CopyFiles(original.path(), work.path());
    auto start = std::chrono::steady_clock::now();
    ASSERT_FALSE(RunPassInChild(work.path(), pass, -1));
    long duration = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
    int killed = 0;
    int interrupted_rounds = 0;
    for (int iteration = 0; iteration < 30; ++iteration) {
      testing::CopyFiles(original.path(), work.path());
      long delay = std::uniform_int_distribution<long>(0, duration)(random);
      killed += RunPassInChild(work.path(), pass, delay) ? 1 : 0;
      interrupted_rounds += InsideARound(work.path()) ? 1 : 0;
      Status recovered = testing::RecoverAsNextStart(DefaultFileSystem(), work.path());
      ASSERT_TRUE(recovered.ok()) << recovered.Describe();
      testing::ExpectStoreIntact(work.path(), expected,
                                 std::string(name) + ", killed after " + std::to_string(delay) +
                                     " microseconds of " + std::to_string(duration));
      if (::testing::Test::HasFailure()) return;
    }
    // Most kill times must fall inside the pass, or the test proves little.
    EXPECT_GT(killed, 10) << name;
    // And some inside a round, where the recovery has work to do.
    EXPECT_GT(interrupted_rounds, 0) << name;
    std::printf("%s: %d of 30 killed, %d inside a round\n", name, killed,
                interrupted_rounds);
  }
}

}  // namespace
}  // namespace velmo::store
