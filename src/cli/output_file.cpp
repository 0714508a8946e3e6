/*
 * Turns a store status into a message: its own sentence, else file and reason.
 */
#include "cli/output_file.h"

namespace velmo::cli {

std::string FailureText(const store::Status& status) {
  if (!status.sentence().empty()) return status.sentence();
  return status.file_name() + ": " + ErrorReason(status.error());
}

}  // namespace velmo::cli
