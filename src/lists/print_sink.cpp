/*
 * Writes each piece at the running offset written_, which grows only after a successful write.
 */
#include "lists/print_sink.h"

namespace velmo::lists {

store::Status FilePrintSink::Write(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  store::Status status = files_.WriteAt(file_, written_, data, bytes.size());
  if (status.ok()) written_ += bytes.size();
  return status;
}

}  // namespace velmo::lists
