#include "support/test_environment.h"

#include "store/posix_file_system.h"

namespace velmo::testing {

store::FileSystem& DiskFiles() {
  static store::PosixFileSystem disk;
  return disk;
}

}  // namespace velmo::testing
