/*
 * Hands out one process-wide PosixFileSystem as the tests' real disk.
 */
#include "support/test_environment.h"

#include "posix/posix_file_system.h"

namespace velmo::testing {

store::FileSystem& DiskFiles() {
  static store::PosixFileSystem disk;
  return disk;
}

}  // namespace velmo::testing
