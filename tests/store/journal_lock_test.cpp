// The folder lock and the pass lock between processes: the kernel's view,
// so every holder here is a forked child.
#include "store/journal_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "store/temp_directory.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::PathExists;
using testing::TempDirectory;

// A child that holds a lock until it is killed or told to let go.
class LockHolder {
 public:
  // `take` runs in the child and returns false when the lock was refused.
  template <typename Take>
  explicit LockHolder(Take take) {
    int ready[2];
    int release[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      bool taken = take();
      char answer = taken ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      char ignored;
      (void)!::read(release[0], &ignored, 1);
      ::_exit(taken ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 0;
    EXPECT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    taken_ = answer == 'y';
  }
  ~LockHolder() {
    Release();
    Reap();
  }

  bool taken() const { return taken_; }
  // Lets the child end and waits for it: it shares the parent's open
  // files, and with them any lock the parent held when it was forked.
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    Reap();
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Reap();
  }

 private:
  void Reap() {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  int release_ = -1;
  bool taken_ = false;
};

TEST(JournalLockTest, SecondProgramOnTheFolderIsRefusedUntilTheFirstEnds) {
  TempDirectory dir{testing::kOnDisk};
  Result<JournalLock> first = JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(first.ok()) << first.status().Describe();

  struct stat info;
  ASSERT_EQ(::stat((dir / kLockFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  LockHolder second([&] { return JournalLock::Acquire(velmo::testing::TestFiles(), dir.path()).ok(); });
  EXPECT_FALSE(second.taken());
  // In this process too: the lock belongs to the open file, not the process.
  Result<JournalLock> again = JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.status().error(), EWOULDBLOCK);
  EXPECT_EQ(again.status().file_name(), dir / kLockFileName);

  second.Release();
  { JournalLock released = std::move(*first); }
  LockHolder after([&] { return JournalLock::Acquire(velmo::testing::TestFiles(), dir.path()).ok(); });
  EXPECT_TRUE(after.taken());
}

TEST(JournalLockTest, KilledHolderFreesTheFolder) {
  TempDirectory dir{testing::kOnDisk};
  LockHolder holder([&] {
    Result<JournalLock> lock = JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
    if (!lock.ok()) return false;
    static std::optional<JournalLock> kept;  // held until the child is killed
    kept.emplace(std::move(*lock));
    return true;
  });
  ASSERT_TRUE(holder.taken());
  Result<JournalLock> refused = JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().error(), EWOULDBLOCK);

  holder.Kill();
  Result<JournalLock> taken = JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
  EXPECT_TRUE(taken.ok()) << taken.status().Describe();
}

TEST(JournalLockTest, ReadersWaitWhileAPassRunsAndGoOnAfter) {
  TempDirectory dir{testing::kOnDisk};
  // The program's own folder lock does not keep readers out; only a pass does.
  Result<JournalLock> program = JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(program.ok());
  {
    Result<PassReadLock> reader = PassReadLock::WaitForNoPass(velmo::testing::TestFiles(), dir.path());
    ASSERT_TRUE(reader.ok()) << reader.status().Describe();
    EXPECT_TRUE(reader->held());
  }

  LockHolder pass([&] {
    Result<PassLock> lock = PassLock::Begin(velmo::testing::TestFiles(), dir.path());
    if (!lock.ok()) return false;
    static std::optional<PassLock> kept;
    kept.emplace(std::move(*lock));
    return true;
  });
  ASSERT_TRUE(pass.taken());

  std::atomic<bool> released{false};
  std::atomic<bool> returned_before_release{false};
  std::atomic<bool> reader_ok{false};
  std::thread reader([&] {
    Result<PassReadLock> lock = PassReadLock::WaitForNoPass(velmo::testing::TestFiles(), dir.path());
    returned_before_release = !released.load();
    reader_ok = lock.ok();
  });
  // Gives a reader that does not wait the chance to show it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  released = true;
  pass.Release();
  reader.join();
  EXPECT_TRUE(reader_ok);
  EXPECT_FALSE(returned_before_release) << "the reader did not wait for the pass";
}

TEST(JournalLockTest, PassWaitsForAReaderAndReadersShareTheLock) {
  TempDirectory dir{testing::kOnDisk};
  LockHolder reader([&] {
    Result<PassReadLock> lock = PassReadLock::WaitForNoPass(velmo::testing::TestFiles(), dir.path());
    return lock.ok() && !lock->held();  // no lock file yet
  });
  EXPECT_TRUE(reader.taken());
  reader.Release();
  ASSERT_TRUE(PassLock::Begin(velmo::testing::TestFiles(), dir.path()).ok());  // creates the file

  LockHolder first_reader([&] {
    Result<PassReadLock> lock = PassReadLock::WaitForNoPass(velmo::testing::TestFiles(), dir.path());
    if (!lock.ok() || !lock->held()) return false;
    static std::optional<PassReadLock> kept;
    kept.emplace(std::move(*lock));
    return true;
  });
  ASSERT_TRUE(first_reader.taken());
  std::optional<PassReadLock> second_reader;
  {
    Result<PassReadLock> lock = PassReadLock::WaitForNoPass(velmo::testing::TestFiles(), dir.path());
    ASSERT_TRUE(lock.ok() && lock->held());
    second_reader.emplace(std::move(*lock));
  }

  std::atomic<bool> released{false};
  std::atomic<bool> began_before_release{false};
  std::thread pass([&] {
    Result<PassLock> lock = PassLock::Begin(velmo::testing::TestFiles(), dir.path());
    began_before_release = !released.load();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  released = true;
  second_reader.reset();
  first_reader.Release();
  pass.join();
  EXPECT_FALSE(began_before_release) << "the pass did not wait for the readers";
}

TEST(JournalLockTest, ReaderNeverCreatesTheLockFile) {
  TempDirectory dir{testing::kOnDisk};
  Result<PassReadLock> reader = PassReadLock::WaitForNoPass(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(reader.ok()) << reader.status().Describe();
  EXPECT_FALSE(reader->held());
  EXPECT_FALSE(PathExists(dir / kLockFileName));
  // A folder given without the closing slash is the same folder.
  std::string bare = dir.path().substr(0, dir.path().size() - 1);
  ASSERT_TRUE(JournalLock::Acquire(velmo::testing::TestFiles(), bare).ok());
  EXPECT_TRUE(PathExists(dir / kLockFileName));
}

}  // namespace
}  // namespace velmo::store
