#include "lists/print_sink.h"

#include <unistd.h>

#include <cerrno>

namespace velmo::lists {

store::Status FileDescriptorPrintSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return store::Status::Error("write", name_, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return store::Status::Ok();
}

}  // namespace velmo::lists
