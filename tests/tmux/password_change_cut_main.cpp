// For the tmux scenarios: leaves a journal folder as a password change that
// lost the power right after its progress record was written, before
// VELMO.BIN or any month changed.
//
//   password_change_cut FOLDER OLD NEW
//
// FOLDER ends in "/"; OLD must be what VELMO.BIN holds.
#include <cstdio>

#include "store/file_system.h"
#include "store/password_change.h"
#include "support/test_environment.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: password_change_cut FOLDER/ OLD NEW\n");
    return 64;
  }
  velmo::store::PasswordChangeRecord record;
  record.old_password = argv[2];
  record.new_password = argv[3];
  const std::string name = std::string(argv[1]) + velmo::store::kPasswordChangeFileName;
  velmo::store::Status written = velmo::store::ReplaceFileContents(
      velmo::testing::DiskFiles(), name,
      velmo::store::EncodePasswordChangeRecord(record, 1));
  if (!written.ok()) {
    std::fprintf(stderr, "%s\n", written.Describe().c_str());
    return 2;
  }
  return 0;
}
