// Whatever file operation of a pass fails, once or from then on, the store
// comes out whole after the recovery that the next start runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "store/cipher_pass.h"
#include "store/password_change.h"
#include "support/file_system_without_flushes.h"
#include "support/fault_injecting_file_system.h"
#include "support/forwarding_file_system.h"
#include "store/reorganise.h"
#include "store/store_recovery.h"
#include "store/pass_test_support.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::ContextIn;
using testing::ExpectedEntries;
using testing::JournalDirectory;

// Each case names a pass, the password the store is built with, and how the pass is run on a
// context that already holds that password.
struct PassCase {
  const char* name;
  const char* password_before;
  std::function<Status(StoreContext&)> run;
};

const PassCase kPasses[] = {
    {"reorganise", "alt",
     [](StoreContext& context) {
       context.use_compression = true;
       return Reorganise(context);
     }},
    {"encipher pass", "alt",
     [](StoreContext& context) {
       // The encipher pass keeps the password the context holds, so only the form of the blocks
       // changes, not the key.
       return CipherPass(context, context.password, CipherTarget::kEnciphered);
     }},
    {"password change", "alt",
     [](StoreContext& context) { return ChangePassword(context, "neu"); }},
    {"password set", "", [](StoreContext& context) { return ChangePassword(context, "neu"); }},
};

TEST(PassFailure, EveryFailingOperationLeavesARecoverableStore) {
  JournalDirectory original;
  JournalDirectory work;
  for (const PassCase& pass : kPasses) {
    ExpectedEntries expected = testing::BuildMixedStore(original.path(), pass.password_before, true);
    for (bool persistent : {false, true}) {
      bool completed = false;
      int failing = 1;
      // The operation that fails moves up by one each run; the loop ends at the first run where
      // the pass never reaches that operation, or after 2000 runs.
      for (; !completed && failing < 2000; ++failing) {
        std::string trace = std::string(pass.name) + ", operation " + std::to_string(failing) +
                            (persistent ? " fails from then on" : " fails once");
        SCOPED_TRACE(trace);
        testing::CopyFiles(original.path(), work.path());
        FileSystemWithoutFlushes unflushed(velmo::testing::TestFiles());
        FaultInjectingFileSystem faulty(unflushed);
        faulty.SetTornWrites(true);
        faulty.FailOperation(failing, ENOSPC, persistent);
        StoreContext context = ContextIn(work.path());
        context.files = &faulty;
        context.password = pass.password_before;

        Status status = pass.run(context);
        // If the pass used fewer operations than the number set to fail, no fault fired and it
        // must have succeeded; with 120 operations, the run with failing = 121 is the first to
        // complete.
        completed = faulty.operation_count() < failing;
        if (completed) {
          ASSERT_TRUE(status.ok()) << status.Describe();
        } else {
          ASSERT_FALSE(status.ok()) << "a failure was reported as success";
          EXPECT_EQ(status.error(), ENOSPC);
        }
        // Recovery runs on the layer below the faults, as the next start would on a working disk.
        Status recovered = testing::RecoverAsNextStart(unflushed, work.path());
        ASSERT_TRUE(recovered.ok()) << recovered.Describe();
        testing::ExpectStoreIntact(work.path(), expected, trace);
        if (::testing::Test::HasFailure()) {
          // The fault layer's log is added to the failure, to show which operations led to it.
          for (const std::string& line : faulty.log()) ADD_FAILURE() << line;
          return;
        }
        // After a single failure the program goes on with the password it
        // holds; it must be the one the file holds.
        if (!persistent) {
          Result<std::string> in_file = ReadPasswordFile(velmo::testing::TestFiles(), work.path());
          ASSERT_TRUE(in_file.ok());
          EXPECT_EQ(context.password, *in_file);
        }
      }
      EXPECT_TRUE(completed) << pass.name;
      // The completing run had failing = count + 1, and the loop's step added one more, so failing
      // - 2 is the pass's operation count: 122 - 2 = 120.
      std::printf("%s: %d operations\n", pass.name, failing - 2);
    }
  }
}

}  // namespace
}  // namespace velmo::store
