#include "cli/output_file.h"

namespace velmo::cli {

std::string FailureText(const store::Status& status) {
  return status.file_name() + ": " + ErrorReason(status.error());
}

}  // namespace velmo::cli
